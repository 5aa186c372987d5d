// Turning the user's choice of records into a read request, with the page's checks and texts.

#include "datalog/ReadChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

READ_CHOICE Count(ReadOption option, std::string text)
{
    READ_CHOICE c;
    c.nOption = option;
    if (option == ReadOption::First) c.strFirstCount = std::move(text);
    if (option == ReadOption::Last) c.strLastCount = std::move(text);
    return c;
}

READ_CHOICE FromTo(std::string from, std::string to)
{
    READ_CHOICE c;
    c.nOption = ReadOption::FromIndex;
    c.strFromIndex = std::move(from);
    c.strToIndex = std::move(to);
    return c;
}

READ_CHOICE FromCount(std::string from, std::string count)
{
    READ_CHOICE c = FromTo(std::move(from), "");
    c.bToIndex = false;
    c.strCount = std::move(count);
    return c;
}

struct ChoiceCase {
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    READ_CHOICE choice;
    // Either the request...
    ReadMode mode = ReadMode::Last;
    std::uint32_t index = 0;
    std::optional<std::uint32_t> readCount;
    // ...or the refusal.
    std::string refusal = {};
    ReadChoiceField field = ReadChoiceField::FirstCount;
};

class ReadChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// A file of 250 records.
TEST_P(ReadChoiceTest, GivesTheRequestOrThePagesMessage)
{
    const ChoiceCase& c = GetParam();
    READ_REQUEST request;
    READ_REFUSAL refusal;
    const bool ok = MakeReadRequest(c.choice, 250, request, refusal);
    EXPECT_EQ(ok, c.refusal.empty()) << refusal.text;
    if (ok) {
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.index, c.index);
        EXPECT_EQ(request.readCount, c.readCount);
    } else {
        EXPECT_EQ(refusal.text, c.refusal);
        EXPECT_EQ(refusal.field, c.field);
    }
}

using F = ReadChoiceField;
INSTANTIATE_TEST_SUITE_P(
    Choices, ReadChoiceTest,
    ::testing::Values(
        ChoiceCase{"All", Count(ReadOption::All, ""), ReadMode::All, 0, std::nullopt},
        ChoiceCase{"LastTen", READ_CHOICE{}, ReadMode::Last, 0, 10},
        ChoiceCase{"FirstTwo", Count(ReadOption::First, "2"), ReadMode::First, 0, 2},
        ChoiceCase{"FirstAll", Count(ReadOption::First, "250"), ReadMode::First, 0, 250},
        ChoiceCase{"DigitsThenText", Count(ReadOption::Last, " 12abc"), ReadMode::Last, 0, 12},
        ChoiceCase{"FirstOne", Count(ReadOption::First, "1"), {}, 0, {}, "Number of Records  must be between 2 and 250.",
                   F::FirstCount},
        ChoiceCase{"LastTooMany", Count(ReadOption::Last, "251"), {}, 0, {},
                   "Number of Records  must be between 2 and 250.", F::LastCount},
        ChoiceCase{"LastNoDigits", Count(ReadOption::Last, "x5"), {}, 0, {},
                   "Number of Records  must be between 2 and 250.", F::LastCount},
        ChoiceCase{"LastBeyond32Bits", Count(ReadOption::Last, "4294967298"), {}, 0, {},
                   "Number of Records  must be between 2 and 250.", F::LastCount},
        ChoiceCase{"FirstEmpty", Count(ReadOption::First, ""), {}, 0, {}, "Number of Records  is not specified.",
                   F::FirstCount},
        ChoiceCase{"FromEmpty", FromTo("", "9"), {}, 0, {}, "From Record Index is not specified.", F::FromIndex},
        ChoiceCase{"FromBeyondTheFile", FromTo("300", "310"), {}, 0, {},
                   "From Record Index must be between 1 and 250.", F::FromIndex},
        ChoiceCase{"ToTooClose", FromTo("5", "6"), {}, 0, {}, "To Record Index must be between 7 and 250.",
                   F::ToIndex},
        ChoiceCase{"FromTo", FromTo("5", "7"), ReadMode::AtIndex, 5, 3},
        ChoiceCase{"ToEmpty", FromTo("5", ""), {}, 0, {}, "To Record Index is not specified.", F::ToIndex},
        ChoiceCase{"Count", FromCount("40", "10"), ReadMode::AtIndex, 40, 10},
        ChoiceCase{"CountToTheEnd", FromCount("241", "10"), ReadMode::AtIndex, 241, 10},
        ChoiceCase{"CountPastTheEnd", FromCount("248", "4"), {}, 0, {}, "Number of Records must be between 1 and 3.",
                   F::Count},
        ChoiceCase{"NegativeCount", FromCount("40", "-10"), ReadMode::AtIndex, 31, 10},
        ChoiceCase{"NegativeCountToOne", FromCount("40", "-40"), ReadMode::AtIndex, 1, 40},
        ChoiceCase{"NegativeCountTrimmed", FromCount("40", " -5 "), ReadMode::AtIndex, 36, 5},
        ChoiceCase{"NegativeCountTooLarge", FromCount("40", "-41"), {}, 0, {},
                   "Number of Records must be between -1 and -40", F::Count},
        ChoiceCase{"NegativeFromOne", FromCount("1", "-3"), {}, 0, {},
                   "Previous records cannot be read from the index 1.", F::Count},
        ChoiceCase{"MinusInside", FromCount("40", "1-2"), {}, 0, {}, "Number of Records is invalid.", F::Count},
        ChoiceCase{"LetterInCount", FromCount("40", "12a"), {}, 0, {}, "Number of Records is invalid.", F::Count},
        ChoiceCase{"PlusSign", FromCount("40", "+5"), {}, 0, {}, "Number of Records is invalid.", F::Count},
        ChoiceCase{"MinusOnly", FromCount("40", "-"), {}, 0, {}, "Number of Records must be between -1 and -40",
                   F::Count},
        ChoiceCase{"ZeroCount", FromCount("40", "0"), {}, 0, {}, "Number of Records must be between 1 and 211.",
                   F::Count},
        ChoiceCase{"EmptyCount", FromCount("40", ""), {}, 0, {}, "Number of Records is not specified.", F::Count}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
