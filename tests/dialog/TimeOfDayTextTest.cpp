// The time pickers' text: which texts are a time of day on the 24-hour clock.

#include "dialog/TimeOfDayText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qor::PickerTime;

// Drives the parser with one table: each text goes to ParseTimeOfDay and the result is compared
// with the expected optional, so accepted and refused texts share one check.
TEST(TimeOfDayText, ReadsHoursMinutesAndSecondsOfOneOrTwoDigits)
{
    struct Case {
        const char* text;
        // nullopt means the text must be refused. That keeps a refusal apart from midnight, which
        // is a PickerTime of zeros.
        std::optional<PickerTime> time;
    };
    const Case cases[] = {
        {"00:00:00", PickerTime{0, 0, 0, 0, 0, 0}},
        {"23:59:59", PickerTime{0, 0, 0, 23, 59, 59}},
        {"6:5:0", PickerTime{0, 0, 0, 6, 5, 0}},
        {"06:05:9", PickerTime{0, 0, 0, 6, 5, 9}},
        {"000000", std::nullopt},
        {"", std::nullopt},
        {"24:00:00", std::nullopt},
        {"12:60:00", std::nullopt},
        {"12:00:60", std::nullopt},
        {"12:30", std::nullopt},
        {"12:30:", std::nullopt},
        {":30:00", std::nullopt},
        {"123:00:00", std::nullopt},
        {"12:00:000", std::nullopt},
        {"12::00", std::nullopt},
        {"12:30:00:", std::nullopt},
        {" 1:02:03", std::nullopt},
        {"+1:02:03", std::nullopt},
    };
    // The text is printed in quotes on failure, so the empty one and the one with a leading blank
    // can be told apart.
    for (const Case& c : cases) EXPECT_EQ(qor::ParseTimeOfDay(c.text), c.time) << '"' << c.text << '"';
}

}  // namespace
