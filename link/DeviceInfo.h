#pragma once
// The identity block of the most recently queried panel, and the capability queries on it.

#include <array>
#include <cstdint>

struct DEVICE_INFO {
    static constexpr std::size_t kSize = 52;
    static constexpr std::size_t kTypeOffset = 0;
    static constexpr std::size_t kFirmwareLetterOffset = 4;
    static constexpr std::size_t kFirmwareNumberOffset = 5;
    static constexpr std::size_t kBuildOffset = 48;

    std::array<std::uint8_t, kSize> bytes{};

    std::uint8_t Type() const { return bytes[kTypeOffset]; }
    char FirmwareLetter() const { return static_cast<char>(bytes[kFirmwareLetterOffset]); }
    std::uint8_t FirmwareNumber() const { return bytes[kFirmwareNumberOffset]; }
    std::uint32_t Build() const;
};

// One block for the whole process; only the user-interface thread writes it.
DEVICE_INFO& GetDeviceInfo();

// The capability queries on the process-wide block: the panel identified last.
bool UsesFileCommands();
bool HasFileAccessCommands();
bool SupportsDataLogView();

// The same on a panel's own identity answer, for work on several panels at once.
bool UsesFileCommands(const DEVICE_INFO& info);
bool HasFileAccessCommands(const DEVICE_INFO& info);
bool SupportsDataLogView(const DEVICE_INFO& info);

int CompareFirmwareVersion(char letter, std::uint8_t number, char refLetter, std::uint8_t refNumber);

// Device type sets that decide support and capabilities.
bool IsInDeviceSetA(std::uint8_t type);
bool IsInDeviceSetB(std::uint8_t type);
bool IsInDeviceSetN(std::uint8_t type);
bool IsInDeviceSetE(std::uint8_t type);
bool IsInDeviceSetK(std::uint8_t type);
