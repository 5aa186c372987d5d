#include "cli/TerminalText.h"

#include <algorithm>
#include <cstdint>

namespace qorfm {

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text` and its length, or
// a length of 0 when the bytes there are not one (overlong forms and surrogates included).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return {};
        cp = cp << 6 | (byte(i) & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

bool IsControl(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Unicode's Bidi_Control characters: they reorder what follows them on the screen.
bool IsBidiControl(char32_t cp)
{
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string TerminalText(std::string_view text, LineBreaks lineBreaks)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            const bool kept = !IsControl(byte) || (byte == '\n' && lineBreaks == LineBreaks::Keep);
            shown += kept ? text[i] : '?';
            ++i;
            continue;
        }
        const Decoded d = DecodeUtf8(text.substr(i));
        if (d.length == 0) {
            // Not UTF-8 (Latin-1, say): a byte that is a C1 control in 8-bit terminals goes.
            shown += byte <= 0x9F ? '?' : text[i];
            ++i;
        } else if (IsControl(d.codePoint) || IsBidiControl(d.codePoint)) {
            shown += '?';
            i += d.length;
        } else {
            shown.append(text.substr(i, d.length));
            i += d.length;
        }
    }
    return shown;
}

std::string_view TerminalPrefix(std::string_view text, std::size_t bytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = std::max<std::size_t>(DecodeUtf8(text.substr(end)).length, 1);
        if (end + length > bytes) break;
        end += length;
    }
    return text.substr(0, end);
}

}  // namespace qorfm
