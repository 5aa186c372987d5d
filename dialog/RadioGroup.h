#pragma once
// A group of radio buttons read and set as one value, the index of its checked button in
// template order, the way a dialog exchanges an option with its first radio button.

#include "dialog/DialogTemplate.h"
#include "dialog/DialogView.h"

namespace qor {

// The index of the checked button in the group that `firstId` belongs to, or -1.
int GetRadioOption(const IDialogView& view, const DialogTemplate& dialog, int firstId);
// Checks the button at `option` in that group; an index outside it clears nothing and checks
// nothing.
void SetRadioOption(IDialogView& view, const DialogTemplate& dialog, int firstId, int option);

}  // namespace qor
