#pragma once
// The program's icon (icon 128) as XPM data, which wx turns into a bitmap.

namespace qor {

extern const char* const kAppIconXpm[];

}  // namespace qor
