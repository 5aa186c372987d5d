#pragma once
// Templates of the application's own windows: the About box and the start window.

#include "resources/DialogTemplate.h"

namespace qor {

namespace about_ids {
inline constexpr int kVersion = 1038;
}  // namespace about_ids

// The start window lists the panel list and opens the Panel List Manager.
namespace start_ids {
inline constexpr int kPanelGroup = 1030;
inline constexpr int kPanels = 1001;
inline constexpr int kPanelListManager = 1015;
inline constexpr int kAbout = 1041;
inline constexpr int kListFile = 1032;
inline constexpr int kStatus = 1051;
}  // namespace start_ids

const DialogTemplate& AboutTemplate();
const DialogTemplate& StartWindowTemplate();

}  // namespace qor
