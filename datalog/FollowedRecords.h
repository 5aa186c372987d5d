#pragma once
// Records a follower read, on their way from its thread to the viewer's cache: the lines in
// one buffer, so that a batch costs two allocations however many records it holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFollowedRecords {
public:
    // `line` is the whole line, line end included; indices come in ascending order.
    void Add(std::uint32_t index, std::string_view line)
    {
        m_lines.append(line);
        m_entries.push_back({index, static_cast<std::uint32_t>(m_lines.size())});
    }
    void Append(const CFollowedRecords& more)
    {
        const auto base = static_cast<std::uint32_t>(m_lines.size());
        m_lines.append(more.m_lines);
        for (const Entry& e : more.m_entries) m_entries.push_back({e.index, base + e.end});
    }
    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }
    std::uint32_t Index(std::size_t i) const { return m_entries[i].index; }
    std::string_view Line(std::size_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : m_entries[i - 1].end;
        return std::string_view(m_lines).substr(begin, m_entries[i].end - begin);
    }

private:
    struct Entry {
        std::uint32_t index;
        std::uint32_t end;  // of the line in m_lines
    };
    std::string m_lines;
    std::vector<Entry> m_entries;
};
