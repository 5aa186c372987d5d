// The rule that decides whether a cached record is shown, and when two filter settings are equal.

#include "datalog/RecordFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Record {
    std::vector<std::string> fields;
    std::size_t FieldCount() const { return fields.size(); }
    std::string_view Field(std::size_t i) const { return fields[i]; }
};

constexpr SYSTEMTIME kFrom{2021, 2, 1, 1, 10, 0, 0, 0};
constexpr SYSTEMTIME kTo{2021, 2, 1, 1, 12, 0, 0, 0};
constexpr SYSTEMTIME kBefore{2021, 2, 1, 1, 9, 59, 59, 999};
constexpr SYSTEMTIME kFromPlus1ms{2021, 2, 1, 1, 10, 0, 0, 1};
constexpr SYSTEMTIME kAfter{2021, 2, 1, 1, 12, 0, 0, 1};
constexpr SYSTEMTIME kNoTime{};

CRecordFilter DateFilter(int condition, bool show)
{
    CRecordFilter f;
    f.m_bEnabled = true;
    f.m_bDateRange = true;
    f.m_bShow = show;
    f.m_nCondition = condition;
    f.m_dateFrom = kFrom;
    f.m_dateTo = kTo;
    return f;
}

CRecordFilter TagFilter(std::vector<TagCondition> conditions)
{
    CRecordFilter f;
    f.m_bEnabled = true;
    f.m_conditions = std::move(conditions);
    return f;
}

TagCondition Numeric(std::uint16_t tag, int condition, double low, double high = 0, bool show = true)
{
    return {tag, show, TagCondition::kNumeric, condition, low, high};
}

TagCondition Discrete(std::uint16_t tag, double low, bool show = true)
{
    return {tag, show, TagCondition::kDiscrete, kConditionEqual, low, 0};
}

struct FilterCase {
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    CRecordFilter filter;
    SYSTEMTIME time;
    std::vector<std::string> tags;
    bool hidden;
};

class RecordFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RecordFilterTest, DecidesWhetherTheRecordIsHidden)
{
    Record record{{"02/01/2021", "10:00:00"}};
    record.fields.insert(record.fields.end(), GetParam().tags.begin(), GetParam().tags.end());
    EXPECT_EQ(GetParam().filter.Hides(GetParam().time, record), GetParam().hidden);
}

CRecordFilter Disabled()
{
    CRecordFilter f = DateFilter(kConditionEqual, true);
    f.m_bEnabled = false;
    f.m_conditions = {Numeric(0, kConditionGreater, 1000)};
    return f;
}

CRecordFilter UnknownCode(bool show)
{
    return DateFilter(9, show);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, RecordFilterTest,
    ::testing::Values(
        FilterCase{"DisabledShowsEverything", Disabled(), kBefore, {"1"}, false},
        FilterCase{"EqualToTheMillisecond", DateFilter(kConditionEqual, true), kFrom, {}, false},
        FilterCase{"OneMillisecondAfterIsNotEqual", DateFilter(kConditionEqual, true), kFromPlus1ms, {}, true},
        FilterCase{"NotEqual", DateFilter(kConditionNotEqual, true), kFromPlus1ms, {}, false},
        FilterCase{"Greater", DateFilter(kConditionGreater, true), kFrom, {}, true},
        FilterCase{"Less", DateFilter(kConditionLess, true), kBefore, {}, false},
        FilterCase{"InRangeIncludesFrom", DateFilter(kConditionInRange, true), kFrom, {}, false},
        FilterCase{"InRangeIncludesTo", DateFilter(kConditionInRange, true), kTo, {}, false},
        FilterCase{"InRangeEndsAtTo", DateFilter(kConditionInRange, true), kAfter, {}, true},
        FilterCase{"HideInRangeRemovesInside", DateFilter(kConditionInRange, false), kFromPlus1ms, {}, true},
        FilterCase{"HideInRangeKeepsOutside", DateFilter(kConditionInRange, false), kBefore, {}, false},
        FilterCase{"OutOfRangeExcludesEnds", DateFilter(kConditionOutOfRange, true), kTo, {}, true},
        FilterCase{"OutOfRangeAfter", DateFilter(kConditionOutOfRange, true), kAfter, {}, false},
        FilterCase{"UnknownCodeMatchesNothingShow", UnknownCode(true), kFrom, {}, true},
        FilterCase{"UnknownCodeMatchesNothingHide", UnknownCode(false), kFrom, {}, false},
        FilterCase{"RecordWithoutATimeMatchesNoDate", DateFilter(kConditionNotEqual, true), kNoTime, {}, true},
        FilterCase{"DiscreteOnInCapitals", TagFilter({Discrete(0, 1)}), kFrom, {"ON"}, false},
        FilterCase{"DiscreteOnMixedCase", TagFilter({Discrete(0, 1)}), kFrom, {"On"}, false},
        FilterCase{"DiscreteOneIsNotOn", TagFilter({Discrete(0, 1)}), kFrom, {"1"}, true},
        FilterCase{"DiscreteOffIsZero", TagFilter({Discrete(0, 0)}), kFrom, {"off"}, false},
        FilterCase{"DiscreteEmptyIsZero", TagFilter({Discrete(0, 0)}), kFrom, {""}, false},
        FilterCase{"NumericLeadingNumber", TagFilter({Numeric(0, kConditionEqual, 12)}), kFrom, {"12abc"}, false},
        FilterCase{"NumericWithoutNumberIsZero", TagFilter({Numeric(0, kConditionEqual, 0)}), kFrom, {"abc"}, false},
        FilterCase{"NumericBlanksSignExponent", TagFilter({Numeric(0, kConditionEqual, -35)}), kFrom, {" -3.5e1x"},
                   false},
        FilterCase{"NumericPlusSign", TagFilter({Numeric(0, kConditionEqual, 0.5)}), kFrom, {"+.5"}, false},
        FilterCase{"NumericInRangeEnds", TagFilter({Numeric(0, kConditionInRange, 1, 2)}), kFrom, {"2"}, false},
        FilterCase{"NumericOutOfRangeEnds", TagFilter({Numeric(0, kConditionOutOfRange, 1, 2)}), kFrom, {"1"}, true},
        FilterCase{"HideMatchingValue", TagFilter({Numeric(0, kConditionGreater, 5, 0, false)}), kFrom, {"6"}, true},
        FilterCase{"SecondTagDecides", TagFilter({Numeric(0, kConditionLess, 100), Numeric(1, kConditionLess, 100)}),
                   kFrom, {"50", "150"}, true},
        FilterCase{"BothTagsMatch", TagFilter({Numeric(0, kConditionLess, 100), Numeric(1, kConditionLess, 100)}),
                   kFrom, {"50", "99.9"}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RecordFilterEqualityTest, DatesCountOnlyWithTheDateRangeOn)
{
    CRecordFilter a;
    CRecordFilter b;
    EXPECT_EQ(a, b);
    b.m_dateFrom = kFrom;
    b.m_dateTo = kTo;
    EXPECT_EQ(a, b);
    a.m_bDateRange = b.m_bDateRange = true;
    EXPECT_NE(a, b);
    a.m_dateFrom = kFrom;
    a.m_dateTo = kTo;
    EXPECT_EQ(a, b);
    a.m_dateTo.wDayOfWeek = 3;
    EXPECT_NE(a, b);

    for (auto change : std::vector<void (*)(CRecordFilter&)>{
             [](CRecordFilter& f) { f.m_bEnabled = true; }, [](CRecordFilter& f) { f.m_bShow = false; },
             [](CRecordFilter& f) { f.m_nCondition = kConditionEqual; },
             [](CRecordFilter& f) { f.m_conditions.push_back({}); }}) {
        CRecordFilter changed;
        change(changed);
        EXPECT_NE(changed, CRecordFilter());
    }
    CRecordFilter one = TagFilter({Numeric(0, kConditionInRange, 1, 2)});
    CRecordFilter other = one;
    EXPECT_EQ(one, other);
    other.m_conditions[0].m_dHigh = 3;
    EXPECT_NE(one, other);
}

}  // namespace
