/*
 * Translates between a group's checked button and its index in the list of ids taken from the
 * template: with ids 20, 21 and 22 and button 21 checked, the option is 1.
 */
#include "dialog/RadioGroup.h"

namespace qor {

int GetRadioOption(const IDialogView& view, const DialogTemplate& dialog, int firstId)
{
    const std::vector<int> ids = RadioGroupIds(dialog, firstId);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (view.IsChecked(ids[i])) return static_cast<int>(i);
    return -1;
}

void SetRadioOption(IDialogView& view, const DialogTemplate& dialog, int firstId, int option)
{
    const std::vector<int> ids = RadioGroupIds(dialog, firstId);
    if (option >= 0 && option < static_cast<int>(ids.size())) view.SetCheck(ids[static_cast<std::size_t>(option)], true);
}

}  // namespace qor
