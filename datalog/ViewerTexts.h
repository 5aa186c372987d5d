#pragma once
// The viewer's texts that several windows and the command line show alike: the summary of a
// file's or a cache's records, the record-set text, and how a filter's conditions and limits
// are written in the export's head lines and the printed chart.

#include "datalog/RecordCache.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The Read Data and Filters pages' panes put a blank line after the count; the command line's
// --info does not.
enum class SummaryLayout { Pane, Lines };

// "Total Records: N", then when the first and the last record were logged.
std::string RecordSummaryText(std::uint64_t count, std::string_view first, std::string_view last,
                              SummaryLayout layout);

// The cached indices as runs: "(1 - 3) & (7) & (9 - 10)"; empty without any.
std::string RecordSetText(std::span<const CRecordCache::IndexRange> ranges);

// "=", "!=", ">", "<", "In the range", "Out of Range"; empty for any other code.
std::string_view FilterConditionText(int condition);

// "%f", with every digit before the point (up to 309 of them for the largest doubles).
std::string FilterLimitText(double value);
