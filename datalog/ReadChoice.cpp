/*
 * Turns typed texts into a read request in two steps: MakeReadRequest picks the option and works
 * out the limits each number must keep, and ValidateNumber reads the number and words the refusal.
 * The limits come from the file's record count, so a request is good only for the count it was
 * checked against. RunReadRequest then hands the window length and the start to the reader.
 */
#include "datalog/ReadChoice.h"

#include "datalog/CsvLine.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

// The first %d takes `min` and later ones `max`, so kRange with 1 and 50 ends in "between 1 and
// 50." Any other % is copied as it stands.
std::string Fill(std::string_view format, std::string_view name, std::uint32_t min = 0, std::uint32_t max = 0)
{
    std::string text;
    int number = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            text += format[i + 1] == 's' ? std::string(name) : std::to_string(number++ == 0 ? min : max);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

bool IsDigit(char c)
{
    // The cast matters: isdigit is undefined for a negative char, which a byte above 127 can be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool ValidateNumber(std::string_view name, std::string_view text, std::uint32_t min, std::uint32_t max,
                    bool negative, std::uint32_t& value, std::string& message)
{
    if (text.empty()) {
        message = Fill(read_texts::kNotSpecified, name);
        return false;
    }
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The sign is skipped, not applied: `value` gets the magnitude, and a text without the minus
    // is read as well.
    if (negative && i < text.size() && text[i] == '-') ++i;
    // Saturates above the 32-bit range, so that a long number never wraps into the range.
    std::uint64_t read = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        read = std::min<std::uint64_t>(read * 10 + static_cast<std::uint64_t>(text[i] - '0'), 1ull << 32);
    // A text without leading digits reads as 0 and is refused when min is 1 or more; "12abc"
    // passes as 12. `value` is written only on success.
    if (read >= min && read <= max) {
        value = static_cast<std::uint32_t>(read);
        return true;
    }
    message = Fill(negative ? read_texts::kNegativeRange : read_texts::kRange, name, min, max);
    return false;
}

bool MakeReadRequest(const READ_CHOICE& choice, std::uint32_t recordCount, READ_REQUEST& request,
                     READ_REFUSAL& refusal)
{
    // Cleared first, so a refused choice leaves the default request and not an earlier one.
    request = {};
    const auto refuse = [&refusal](std::string text, ReadChoiceField field) {
        refusal = {std::move(text), field};
        return false;
    };
    std::string message;
    std::uint32_t n = 0;
    switch (choice.nOption) {
    case ReadOption::First:
    case ReadOption::Last: {
        const bool first = choice.nOption == ReadOption::First;
        if (!ValidateNumber(read_texts::kFirstLastName, first ? choice.strFirstCount : choice.strLastCount, 2,
                            recordCount, false, n, message))
            return refuse(message, first ? ReadChoiceField::FirstCount : ReadChoiceField::LastCount);
        request = {first ? ReadMode::First : ReadMode::Last, 0, n};
        return true;
    }
    case ReadOption::FromIndex: {
        std::uint32_t from = 0;
        if (!ValidateNumber(read_texts::kFromRecordIndex, choice.strFromIndex, 1, recordCount, false, from, message))
            return refuse(message, ReadChoiceField::FromIndex);
        if (choice.bToIndex) {
            std::uint32_t to = 0;
            // The window spans at least three records: from 10, the least end is 12. The test
            // keeps from + 2 from wrapping.
            const std::uint32_t least = from > UINT32_MAX - 2 ? UINT32_MAX : from + 2;
            if (!ValidateNumber(read_texts::kToRecordIndex, choice.strToIndex, least, recordCount, false, to, message))
                return refuse(message, ReadChoiceField::ToIndex);
            request = {ReadMode::AtIndex, from, to - from + 1};
            return true;
        }
        const std::string_view count = TrimBlanks(choice.strCount);
        bool negative = false;
        // Stricter than ValidateNumber, which would stop at a stray character and accept the
        // digits before it.
        for (std::size_t i = 0; i < count.size(); ++i) {
            if (i == 0 && count[i] == '-')
                negative = true;
            else if (!IsDigit(count[i]))
                return refuse(std::string(read_texts::kCountInvalid), ReadChoiceField::Count);
        }
        if (negative && from == 1)
            return refuse(std::string(read_texts::kNoPreviousRecords), ReadChoiceField::Count);
        // Forward, the start record counts too: from 95 in a file of 100 allows 6. Backward, the
        // start index itself is the limit, reaching record 1.
        const std::uint32_t max = negative ? from : recordCount + 1 - from;
        if (!ValidateNumber(read_texts::kNumberOfRecords, choice.strCount, 1, max, negative, n, message))
            return refuse(message, ReadChoiceField::Count);
        // A negative count reads the n records that end at the start index.
        request = {ReadMode::AtIndex, negative ? from + 1 - n : from, n};
        return true;
    }
    case ReadOption::All:
    default: request = {ReadMode::All, 0, std::nullopt}; return true;
    }
}

ReadResult RunReadRequest(CDataLogFile& reader, const READ_REQUEST& request)
{
    // Must come before the read, which uses the window length; without a count the reader keeps
    // the length it has.
    if (request.readCount) reader.SetReadCount(*request.readCount);
    return reader.ReadRecords(request.mode, request.index);
}
