/*
 * Decides what a panel can do from its identity block: the type byte picks a rule through the
 * device sets, and where firmware matters, AtLeast compares letter and number first and the build
 * on a tie. The queries without an argument pass the shared block from GetDeviceInfo to their
 * overloads. While that block is still all zero, its type is in no set and its letter ranks below
 * the references, so all three queries return false.
 */
#include "link/DeviceInfo.h"

#include "link/LsbMsb.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool OneOf(std::uint8_t t, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), t) != codes.end();
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Older than the reference: false; newer: true; equal: build at or above the threshold.
bool AtLeast(const DEVICE_INFO& info, char refLetter, std::uint8_t refNumber, std::uint32_t buildThreshold)
{
    const int c = CompareFirmwareVersion(info.FirmwareLetter(), info.FirmwareNumber(), refLetter, refNumber);
    if (c < 0) return false;
    if (c > 0) return true;
    return info.Build() >= buildThreshold;
}

}  // namespace

std::uint32_t DEVICE_INFO::Build() const
{
    return CLsbMsbFourBytes(bytes[kBuildOffset], bytes[kBuildOffset + 1], bytes[kBuildOffset + 2],
                            bytes[kBuildOffset + 3])
        .GetValue();
}

DEVICE_INFO& GetDeviceInfo()
{
    static DEVICE_INFO info;
    return info;
}

// The sets overlap, so one does not rule out another: type 92 is in A and E, 176 in B and N.
bool IsInDeviceSetA(std::uint8_t t)
{
    return OneOf(t, {80, 82, 87, 90, 91, 92, 94, 160, 161, 173, 177, 182, 184, 187, 188}) || (t >= 193 && t <= 205) ||
           (t >= 225 && t <= 232);
}

bool IsInDeviceSetB(std::uint8_t t)
{
    return OneOf(t, {162, 163, 164, 165, 174, 176, 178, 179, 180, 181, 183, 185, 189, 190});
}

bool IsInDeviceSetN(std::uint8_t t)
{
    return OneOf(t, {176, 177, 181, 182, 183, 186});
}

bool IsInDeviceSetE(std::uint8_t t)
{
    return OneOf(t, {92, 165, 169});
}

bool IsInDeviceSetK(std::uint8_t t)
{
    return OneOf(t, {161, 163, 171, 180});
}

// The sign tells older, equal or newer; the size means nothing. Letters rank first regardless of
// case, then numbers, and on a tie upper case is newer: j 20 is older than k 3, and K 3 is newer
// than k 3.
int CompareFirmwareVersion(char letter, std::uint8_t number, char refLetter, std::uint8_t refNumber)
{
    const char a = Upper(letter);
    const char b = Upper(refLetter);
    // Unsigned, so that a byte above 127 ranks above the letters whether or not char is signed.
    if (a != b) return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
    if (number != refNumber) return int{number} - int{refNumber};
    if (IsUpper(letter) && IsLower(refLetter)) return 1;
    if (IsLower(letter) && IsUpper(refLetter)) return -1;
    return 0;
}

bool UsesFileCommands()
{
    return UsesFileCommands(GetDeviceInfo());
}

bool HasFileAccessCommands()
{
    return HasFileAccessCommands(GetDeviceInfo());
}

bool SupportsDataLogView()
{
    return SupportsDataLogView(GetDeviceInfo());
}

bool UsesFileCommands(const DEVICE_INFO& info)
{
    return IsInDeviceSetN(info.Type());
}

bool HasFileAccessCommands(const DEVICE_INFO& info)
{
    const std::uint8_t t = info.Type();
    if (IsInDeviceSetE(t) || IsInDeviceSetN(t)) return true;
    // At k 3 the build decides: 148 fails and 149 passes. K 3 and k 4 pass with any build.
    if (IsInDeviceSetK(t)) return AtLeast(info, 'k', 3, 149);
    return false;
}

bool SupportsDataLogView(const DEVICE_INFO& info)
{
    const std::uint8_t t = info.Type();
    if (IsInDeviceSetN(t) || IsInDeviceSetE(t)) return AtLeast(info, 'i', 14, 14);
    return AtLeast(info, 'k', 5, 76);
}
