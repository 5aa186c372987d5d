#pragma once
// The record a logging panel writes next into a data-log file, made from the file's last
// record. It has that record's length in bytes, so readers still find every record by its
// offset: each field keeps its width.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorsim {

// `last` is a whole record line with its line end. The date and time advance by `interval`;
// records without milliseconds advance by whole seconds, `step` (how many records were made
// before this one) carrying the fractions, so that 250 ms make a new second every fourth
// record. Tag fields: a number moves a little and keeps its sign, an on/off field ("0"/"1",
// "on"/"off") toggles now and then, `step` choosing how; anything else stays as it is.
// False with the reason when the date or time cannot be read, or the next one does not fit
// the widths of their parts.
bool MakeNextRecord(std::string_view last, std::chrono::milliseconds interval, std::uint64_t step, std::string& next,
                    std::string& error);

}  // namespace qorsim
