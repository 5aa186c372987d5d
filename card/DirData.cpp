/*
 * Classifies a listing entry by its size text and name, and hands out entries by checked index.
 */
#include "card/DirData.h"

#include <algorithm>
#include <cctype>

bool DIR_DATA::IsDirectory() const
{
    return m_strSize.find("<DIR>") != std::string::npos || m_strSize == "0";
}

bool DIR_DATA::IsCsvFile() const
{
    if (IsDirectory()) return false;
    std::string lower = m_strName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // Only the first match counts: "A.CSV" passes (1 + 4 == 5), while ".csv", "A.CSV.BAK" and
    // "A.CSV.CSV" do not.
    const std::size_t at = lower.find(".csv");
    return at != std::string::npos && at >= 1 && at + 4 == lower.size();
}

DIR_DATA CDirData::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) return {};
    return m_entries[static_cast<std::size_t>(index)];
}
