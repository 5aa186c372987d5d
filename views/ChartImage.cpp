/*
 * Turns base64 text back into image bytes and derives a file name from a data path. Decoding is
 * strict: a wrong length, a foreign character, leftover bits or a wrong start gives an empty
 * result, not a partial image. The two public functions share no state.
 */
#include "views/ChartImage.h"

#include <cstdint>

namespace {

// The length is given because the literal holds zero bytes; measured as a C string it would end
// after 8 of its 16 bytes.
constexpr std::string_view kPngStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);

// The value of a base64 digit, or -1.
int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> DecodeChartImage(std::string_view base64)
{
    if (base64.empty() || base64.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && base64[base64.size() - 1 - padding] == '=') ++padding;
    std::string bytes;
    bytes.reserve(base64.size() / 4 * 3);
    std::uint32_t group = 0;
    const std::size_t digits = base64.size() - padding;
    for (std::size_t i = 0; i < digits; ++i) {
        const int value = DigitValue(base64[i]);
        if (value < 0) return std::nullopt;
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes += static_cast<char>(group >> 16 & 0xFF);
            bytes += static_cast<char>(group >> 8 & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
        }
    }
    // The last group's digits beyond its bytes must be zero, so that one text means one image.
    if (padding == 1) {
        // Three digits carry 18 bits for 16 bits of data: "TWE=" gives 79236, whose low two bits
        // are 0, and shifting by 10 and 2 yields "Ma".
        if ((group & 0x3) != 0) return std::nullopt;
        bytes += static_cast<char>(group >> 10 & 0xFF);
        bytes += static_cast<char>(group >> 2 & 0xFF);
    } else if (padding == 2) {
        if ((group & 0xF) != 0) return std::nullopt;
        bytes += static_cast<char>(group >> 4 & 0xFF);
    }
    if (!bytes.starts_with(kPngStart)) return std::nullopt;
    return bytes;
}

std::string ChartImageName(std::string_view dataPath)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string_view name = dataPath.substr(dataPath.find_last_of("/\\") + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    if (name.empty()) name = "Graph View";
    return std::string(name) + ".png";
}
