#pragma once
// Templates of the Panel List Manager and of its entry dialog, with their control ids.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace panel_ids {
// Both dialogs.
inline constexpr int kName = 1997;
inline constexpr int kAddress = 1996;
inline constexpr int kPort = 1019;
// Panel List Manager.
inline constexpr int kQuickAdd = 1026;
inline constexpr int kAddAndConnect = 1009;
inline constexpr int kList = 1016;
inline constexpr int kAdd = 1023;
inline constexpr int kEdit = 1024;
inline constexpr int kDelete = 1002;
// Entry dialog: the apply button, "Add" or "&Apply Changes" by mode.
inline constexpr int kApply = 1017;
}  // namespace panel_ids

const DialogTemplate& PanelListManagerTemplate();
const DialogTemplate& NameIpEntryTemplate();

}  // namespace qor
