#include "sim/NextRecord.h"

#include "datalog/CsvLine.h"
#include "datalog/RecordTime.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qorsim {

namespace {

constexpr std::uint64_t kToggleOdds = 20;   // an on/off field toggles in about one record of 20
constexpr std::int64_t kLeastMove = 3;      // in units of the last decimal shown
constexpr std::int64_t kMoveFraction = 200;  // otherwise up to half a percent of the value
constexpr std::size_t kMostDigits = 15;     // beyond that a number is left alone

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The same record and field always get the same value, and neighbouring steps unrelated ones.
std::uint64_t Mix(std::uint64_t step, std::size_t field)
{
    std::uint64_t z = step * 0x9E3779B97F4A7C15ull + field * 0xD1B54A32D192ED03ull + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Piece {
    std::size_t at = 0;  // in the line
    std::size_t width = 0;
};

// The parts of a date or time field between separators; empty unless there are `least` to
// `most` of them, all digits.
std::vector<Piece> DigitPieces(std::string_view line, std::size_t at, std::size_t length, char separator,
                               std::size_t least, std::size_t most)
{
    std::vector<Piece> pieces;
    const std::string_view field = line.substr(at, length);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(field.find(separator, start), field.size());
        if (!AllDigits(field.substr(start, end - start))) return {};
        pieces.push_back({at + start, end - start});
        if (end == field.size()) break;
        start = end + 1;
    }
    if (pieces.size() < least || pieces.size() > most) return {};
    return pieces;
}

// Writes `value` over a piece with leading zeros; false when it needs more digits.
bool PutDigits(std::string& line, const Piece& piece, std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    if (digits.size() > piece.width) return false;
    line.replace(piece.at, piece.width, std::string(piece.width - digits.size(), '0') + digits);
    return true;
}

// A field's room: its text and the blanks before it, so that a value may grow into them.
struct Room {
    std::size_t at = 0;
    std::size_t width = 0;
};

Room RoomOf(std::string_view line, std::size_t begin, std::size_t length)
{
    std::size_t at = begin;
    while (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) --at;
    return {at, begin + length - at};
}

// Puts `text` right-aligned into the room; false, leaving the line alone, when it is too wide.
bool PutRightAligned(std::string& line, const Room& room, std::string_view text)
{
    if (text.size() > room.width) return false;
    line.replace(room.at, room.width, std::string(room.width - text.size(), ' ') + std::string(text));
    return true;
}

// "on"/"off" in the case the field had: "ON", "On" or "on".
std::string OnOffWord(bool on, std::string_view like)
{
    std::string word = on ? "on" : "off";
    const bool firstUpper = std::isupper(static_cast<unsigned char>(like[0])) != 0;
    const bool allUpper = std::none_of(like.begin(), like.end(),
                                       [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
    for (std::size_t i = 0; i < word.size(); ++i)
        if (allUpper || (firstUpper && i == 0)) word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
    return word;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A plain decimal number: an optional minus, digits, and optionally a point and more digits.
// Its value in units of its last decimal.
bool ReadNumber(std::string_view text, std::int64_t& units, std::size_t& decimals)
{
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction)) ||
        whole.size() + fraction.size() > kMostDigits)
        return false;
    units = 0;
    for (const char c : whole) units = units * 10 + (c - '0');
    for (const char c : fraction) units = units * 10 + (c - '0');
    if (negative) units = -units;
    decimals = fraction.size();
    return true;
}

std::string FormatNumber(std::int64_t units, std::size_t decimals)
{
    std::string digits = std::to_string(std::llabs(units));
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
    return units < 0 ? "-" + digits : digits;
}

// Moves a number by up to half a percent of its value (at least a few units of its last
// decimal), the other way when that would change its sign or outgrow the room.
void MoveNumber(std::string& line, const Room& room, std::int64_t units, std::size_t decimals, std::uint64_t mix)
{
    const std::int64_t most = std::max<std::int64_t>(kLeastMove, std::llabs(units) / kMoveFraction);
    const std::int64_t move = static_cast<std::int64_t>(mix % static_cast<std::uint64_t>(2 * most + 1)) - most;
    for (const std::int64_t value : {units + move, units - move}) {
        if ((units < 0 && value > 0) || (units >= 0 && value < 0)) continue;
        if (PutRightAligned(line, room, FormatNumber(value, decimals))) return;
    }
}

void MoveTag(std::string& line, const Room& room, std::string_view value, std::uint64_t mix)
{
    const bool toggle = mix % kToggleOdds == 0;
    if (value == "0" || value == "1") {
        if (toggle) line[room.at + room.width - 1] = value == "0" ? '1' : '0';
        return;
    }
    if (EqualsIgnoringCase(value, "on") || EqualsIgnoringCase(value, "off")) {
        if (toggle) PutRightAligned(line, room, OnOffWord(value.size() == 3, value));
        return;
    }
    std::int64_t units = 0;
    std::size_t decimals = 0;
    if (ReadNumber(value, units, decimals)) MoveNumber(line, room, units, decimals, mix / kToggleOdds);
}

}  // namespace

bool MakeNextRecord(std::string_view last, std::chrono::milliseconds interval, std::uint64_t step, std::string& next,
                    std::string& error)
{
    CCsvSplitter fields;
    const std::string_view line = last.substr(0, last.find('\n'));
    if (fields.Split(line) <= kFirstTagField || fields.Range(kDateField).rewritten ||
        fields.Range(kTimeField).rewritten) {
        error = "its last record has no date and time field";
        return false;
    }
    const CCsvSplitter::FieldRange date = fields.Range(kDateField);
    const CCsvSplitter::FieldRange time = fields.Range(kTimeField);
    const std::vector<Piece> dateParts = DigitPieces(line, date.begin, date.length, '/', 3, 3);
    const std::vector<Piece> timeParts = DigitPieces(line, time.begin, time.length, ':', 3, 4);
    const std::string shown = std::string(fields.Field(kDateField)) + " " + std::string(fields.Field(kTimeField));
    bool milliseconds = false;
    const SYSTEMTIME then = ParseRecordTimeFields(fields.Field(kDateField), fields.Field(kTimeField), milliseconds);
    const std::optional<std::int64_t> ticks = RecordTimeTicks(then);
    if (dateParts.empty() || timeParts.empty() || !ticks) {
        error = "the date and time of its last record, " + shown + ", are no month/day/year and hour:minute:second";
        return false;
    }

    std::int64_t advance = interval.count();
    if (!milliseconds) {
        // The seconds between step·interval and (step + 1)·interval, from their remainders alone.
        const auto period = static_cast<std::uint64_t>(interval.count());
        const std::uint64_t before = (step % 1000) * (period % 1000) % 1000;
        advance = static_cast<std::int64_t>((before + period) / 1000 * 1000);
    }
    const SYSTEMTIME now = RecordTimeFromTicks(*ticks + advance * 10'000);
    next.assign(last);
    const std::uint64_t year = dateParts[2].width == 2 ? now.wYear % 100u : now.wYear;
    bool fits = now.wYear != 0 && PutDigits(next, dateParts[0], now.wMonth) &&
                PutDigits(next, dateParts[1], now.wDay) && PutDigits(next, dateParts[2], year) &&
                PutDigits(next, timeParts[0], now.wHour) && PutDigits(next, timeParts[1], now.wMinute) &&
                PutDigits(next, timeParts[2], now.wSecond);
    if (fits && milliseconds) fits = PutDigits(next, timeParts[3], now.wMilliseconds);
    if (!fits) {
        error = "the time after its last record, " + shown + ", does not fit the widths of that record's date and time";
        return false;
    }

    for (std::size_t i = kFirstTagField; i < fields.Count(); ++i) {
        const CCsvSplitter::FieldRange& r = fields.Range(i);
        if (r.rewritten || r.length == 0) continue;
        MoveTag(next, RoomOf(line, r.begin, r.length), fields.Field(i), Mix(step, i));
    }
    return true;
}

}  // namespace qorsim
