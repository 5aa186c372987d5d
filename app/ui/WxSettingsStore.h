#pragma once
// The settings store on one wxFileConfig file that stands for the user's "Software" registry
// key: every key path becomes the group of the same path. Values are stored byte for byte
// (the file is 8-bit text, like the registry's strings) and end at a NUL byte, as registry
// strings do. The file is read once and replaced as a whole (through a temporary file) by
// Flush.

#include "app/SettingsStore.h"

#include <filesystem>
#include <memory>

class wxFileConfig;

class CWxSettingsStore final : public ISettingsStore {
public:
    // A missing, unreadable or damaged file (IsSoundSettingsText) starts empty; Flush writes a
    // sound one.
    explicit CWxSettingsStore(std::filesystem::path file);
    ~CWxSettingsStore() override;

    std::optional<std::string> ReadString(std::string_view key, std::string_view name) const override;
    std::optional<std::int32_t> ReadInt(std::string_view key, std::string_view name) const override;
    void WriteString(std::string_view key, std::string_view name, std::string_view value) override;
    void WriteInt(std::string_view key, std::string_view name, std::int32_t value) override;
    std::optional<std::vector<std::string>> SubKeys(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    void Flush() override;

private:
    std::filesystem::path m_file;
    std::unique_ptr<wxFileConfig> m_config;
};
