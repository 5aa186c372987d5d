#pragma once
// Finding a list row by the first letters of its text, as typing in a list does. Letters typed
// in quick succession add up to what is looked for; after a pause the next letter starts
// afresh. One letter looks from the row after the current one, so that pressing it again goes
// on to the next row it begins; more letters look from the current row on. Both wrap around
// to the top. Letter case does not matter.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CTypeAhead {
public:
    // A pause longer than this between two letters starts a new search.
    static constexpr std::uint32_t kPauseMilliseconds = 1000;

    using RowText = std::function<std::string(int row)>;

    // The letter `typed` (UTF-8) comes at `time` (milliseconds of any clock that may wrap).
    // Returns the row to go to among `rowCount`, looking from `current` (-1: no current row),
    // or -1 when no row begins with what was typed; the letter is then not kept.
    int Type(std::string_view typed, std::uint32_t time, int rowCount, int current, const RowText& text);

private:
    std::string m_typed;
    std::uint32_t m_lastTime = 0;
};
