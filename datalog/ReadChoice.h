#pragma once
// The user's choice of records to add to the cache (All, First n, Last n, From an index to an
// index, From an index and a count that may be negative), checked as the Read Data page
// checks it and turned into a read request. The page and `qorfm records` both use it.

#include "datalog/DataLogFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace read_texts {
inline constexpr std::string_view kNumberOfRecords = "Number of Records";                  // 105
inline constexpr std::string_view kNegativeRange = "%s must be between -%d and -%d";        // 106
inline constexpr std::string_view kCountInvalid = "Number of Records is invalid.";          // 107
inline constexpr std::string_view kNotSpecified = "%s is not specified.";                   // 109
inline constexpr std::string_view kRange = "%s must be between %d and %d.";                 // 110
inline constexpr std::string_view kNoPreviousRecords =
    "Previous records cannot be read from the index 1.";                                     // 111
inline constexpr std::string_view kFromRecordIndex = "From Record Index";                   // 112
inline constexpr std::string_view kToRecordIndex = "To Record Index";                       // 113
// First and Last name their count with a trailing blank, unlike text 105.
inline constexpr std::string_view kFirstLastName = "Number of Records ";
}  // namespace read_texts

enum class ReadOption : int { All = 0, First = 1, Last = 2, FromIndex = 3 };

// The edit a refused choice points at, for the focus.
enum class ReadChoiceField { FirstCount, LastCount, FromIndex, ToIndex, Count };

// The page's inputs as the user left them; texts as typed.
struct READ_CHOICE {
    ReadOption nOption = ReadOption::Last;
    std::string strFirstCount = "10";
    std::string strLastCount = "10";
    std::string strFromIndex;
    bool bToIndex = true;  // "To Record Index" rather than "Number of Records"
    std::string strToIndex;
    std::string strCount = "10";
};

struct READ_REQUEST {
    ReadMode mode = ReadMode::Last;
    std::uint32_t index = 0;
    std::optional<std::uint32_t> readCount;  // the reader's window length; All leaves it
};

struct READ_REFUSAL {
    std::string text;  // for an error message box
    ReadChoiceField field = ReadChoiceField::FirstCount;
};

// A number typed into an edit, between min and max; `negative` for a count with its leading
// minus sign. Reading stops at the first character that is no digit. On false `message` says
// why, in the page's words.
bool ValidateNumber(std::string_view name, std::string_view text, std::uint32_t min, std::uint32_t max,
                    bool negative, std::uint32_t& value, std::string& message);

// The read request for a file of `recordCount` records, or why the choice is refused.
bool MakeReadRequest(const READ_CHOICE& choice, std::uint32_t recordCount, READ_REQUEST& request,
                     READ_REFUSAL& refusal);

// Sets the reader's window length as the request says and runs it.
ReadResult RunReadRequest(CDataLogFile& reader, const READ_REQUEST& request);
