#pragma once
// One remote file entry of a card listing, and the listing itself in the panel's order.

#include "card/CardDateTime.h"

#include <string>
#include <vector>

struct DIR_DATA {
    std::string m_strName;  // as the panel sent it, trimmed
    std::string m_strSize;  // size in bytes, "%d" of a signed 32-bit value
    CCardDateTime m_dateTime;

    // Size text containing "<DIR>", or exactly "0": empty files count as directories too.
    bool IsDirectory() const;
    // Not a directory, and the first ".csv" (any case) ends the name after at least one character.
    bool IsCsvFile() const;
};

class CDirData {
public:
    void RemoveAll() { m_entries.clear(); }
    void Add(const DIR_DATA& entry) { m_entries.push_back(entry); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // A copy of the entry, or an empty entry (zero date, valid) when the index is out of range.
    DIR_DATA GetAt(int index) const;

private:
    std::vector<DIR_DATA> m_entries;
};
