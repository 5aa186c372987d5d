#pragma once
// The text of a time picker: a time of day on the 24-hour clock, "HH:mm:ss". The real picker
// and the test view read a typed text by the same rule.

#include "dialog/DialogView.h"

#include <optional>
#include <string_view>

namespace qor {

// The time of day of a text of hours, minutes and seconds, one or two digits each, between
// colons ("6:05:00", "23:59:59"); empty for any other text ("000000", "24:00:00", "12:30").
std::optional<PickerTime> ParseTimeOfDay(std::string_view text);

}  // namespace qor
