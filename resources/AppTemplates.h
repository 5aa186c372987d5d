#pragma once
// Template of the application's own window: the About box.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace about_ids {
inline constexpr int kVersion = 1038;
}  // namespace about_ids

const DialogTemplate& AboutTemplate();

}  // namespace qor
