#pragma once
// A settings store in memory, for tests of the settings logic: keys form a tree as in a
// registry, a key exists while it or a key below it holds a value or was created.

#include "app/SettingsStore.h"

#include <map>
#include <set>
#include <string>
#include <variant>

namespace qortest {

class MemorySettingsStore final : public ISettingsStore {
public:
    using Value = std::variant<std::string, std::int32_t>;

    // Makes an empty key (with its parents).
    void CreateKey(std::string_view key);
    bool HasKey(std::string_view key) const;
    int FlushCount() const { return m_flushes; }

    std::optional<std::string> ReadString(std::string_view key, std::string_view name) const override;
    std::optional<std::int32_t> ReadInt(std::string_view key, std::string_view name) const override;
    void WriteString(std::string_view key, std::string_view name, std::string_view value) override;
    void WriteInt(std::string_view key, std::string_view name, std::int32_t value) override;
    std::optional<std::vector<std::string>> SubKeys(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    void Flush() override { ++m_flushes; }

private:
    const Value* Find(std::string_view key, std::string_view name) const;

    std::set<std::string> m_keys;
    std::map<std::string, std::map<std::string, Value>> m_values;
    int m_flushes = 0;
};

}  // namespace qortest
