#pragma once
// Where the settings live: keys below the user's "Software" key, as in a registry. Key paths
// join their parts with "\"; the empty path is "Software" itself. Windows would use the
// registry; on Linux one file stands for it (app/ui/WxSettingsStore).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    // Empty when the value is missing (or, for a number, not one).
    virtual std::optional<std::string> ReadString(std::string_view key, std::string_view name) const = 0;
    virtual std::optional<std::int32_t> ReadInt(std::string_view key, std::string_view name) const = 0;
    virtual void WriteString(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual void WriteInt(std::string_view key, std::string_view name, std::int32_t value) = 0;
    // Names of the key's direct subkeys; empty when the key cannot be opened.
    virtual std::optional<std::vector<std::string>> SubKeys(std::string_view key) const = 0;
    // Deletes the key with everything below it; a missing key counts as deleted.
    virtual bool DeleteKey(std::string_view key) = 0;
    // Puts the changes where they last; failures are not reported.
    virtual void Flush() = 0;
};
