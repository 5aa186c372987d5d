#pragma once
// Templates of the transfer windows, with their control ids.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace duplicate_ids {
inline constexpr int kSourceFile = 1042;
inline constexpr int kTargetLabel = 1043;
inline constexpr int kTargetFile = 1050;
// The radio buttons, top to bottom.
inline constexpr int kSkip = 1046;
inline constexpr int kOverwrite = 1044;
inline constexpr int kRename = 1045;
inline constexpr int kNewNameLabel = 1048;
inline constexpr int kNewName = 1997;
inline constexpr int kApplyToNext = 1049;
}  // namespace duplicate_ids

const DialogTemplate& DuplicateFileTemplate();

}  // namespace qor
