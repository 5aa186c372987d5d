/*
 * Keeps a tree of keys as a flat set of full paths with backslashes between the parts, and the
 * values in a map by path and then by name. Writes create the key and its parents before storing,
 * and deletion clears both containers, so the two stay in step. Paths and names are compared
 * exactly, upper and lower case included.
 */
#include "tests/support/MemorySettingsStore.h"

namespace qortest {

void MemorySettingsStore::CreateKey(std::string_view key)
{
    std::string path(key);
    // Walks up from the key to its topmost parent: a\b\c adds a\b\c, then a\b, then a. The empty
    // root path is not stored.
    while (!path.empty()) {
        m_keys.insert(path);
        const std::size_t cut = path.rfind('\\');
        path = cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
}

bool MemorySettingsStore::HasKey(std::string_view key) const
{
    // The root counts as existing even in an empty store.
    return key.empty() || m_keys.contains(std::string(key));
}

const MemorySettingsStore::Value* MemorySettingsStore::Find(std::string_view key, std::string_view name) const
{
    // Uses find and not operator[], which would add an entry and cannot be used in a const method.
    auto k = m_values.find(std::string(key));
    if (k == m_values.end()) return nullptr;
    auto v = k->second.find(std::string(name));
    return v == k->second.end() ? nullptr : &v->second;
}

std::optional<std::string> MemorySettingsStore::ReadString(std::string_view key, std::string_view name) const
{
    const Value* v = Find(key, name);
    if (v == nullptr) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    // A number is readable as decimal text, so 7 gives "7". ReadInt does not convert the other
    // way: a stored string gives nullopt there.
    return std::to_string(std::get<std::int32_t>(*v));
}

std::optional<std::int32_t> MemorySettingsStore::ReadInt(std::string_view key, std::string_view name) const
{
    const Value* v = Find(key, name);
    if (v == nullptr) return std::nullopt;
    if (const auto* n = std::get_if<std::int32_t>(v)) return *n;
    return std::nullopt;
}

void MemorySettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value)
{
    CreateKey(key);
    m_values[std::string(key)][std::string(name)] = std::string(value);
}

void MemorySettingsStore::WriteInt(std::string_view key, std::string_view name, std::int32_t value)
{
    CreateKey(key);
    m_values[std::string(key)][std::string(name)] = value;
}

std::optional<std::vector<std::string>> MemorySettingsStore::SubKeys(std::string_view key) const
{
    if (!HasKey(key)) return std::nullopt;
    // The closing backslash keeps a sibling such as ab from matching as a child of a.
    const std::string prefix = key.empty() ? std::string() : std::string(key) + '\\';
    std::vector<std::string> names;
    for (const std::string& k : m_keys) {
        if (!k.starts_with(prefix)) continue;
        const std::string rest = k.substr(prefix.size());
        // Only direct children pass: under a, the key a\b leaves b, while a\b\c leaves b\c and is
        // dropped.
        if (!rest.empty() && rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

bool MemorySettingsStore::DeleteKey(std::string_view key)
{
    const std::string path(key);
    const std::string below = path + '\\';
    // Deleting app takes app and app\x but leaves app2 and the parents.
    std::erase_if(m_keys, [&](const std::string& k) { return k == path || k.starts_with(below); });
    std::erase_if(m_values, [&](const auto& entry) { return entry.first == path || entry.first.starts_with(below); });
    return true;
}

}  // namespace qortest
