/*
 * Gives the panels of a list folder names that differ even where letter case is ignored. Names are
 * cleaned first, with the address standing in for an unusable one; shared names then get the
 * address added, and a last pass numbers those still equal. The order of the list is kept
 * throughout, so a name and its panel have the same index.
 */
#include "collect/PanelFolders.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// How many of the names fold to each folded name.
std::map<std::string, int> CountFolded(const std::vector<std::string>& names)
{
    std::map<std::string, int> counts;
    for (const std::string& name : names) ++counts[FoldCase(name)];
    return counts;
}

}  // namespace

std::string SafeFolderName(std::string_view name)
{
    // In a path these would mean a directory itself or its parent; the empty result makes
    // PanelFolderNames take the address.
    if (name == "." || name == "..") return {};
    std::string safe(name);
    for (char& c : safe) {
        // With a signed char, bytes from 0x80 up would count as below 0x20 and be replaced too.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) c = '_';
    }
    return safe;
}

std::string PanelAddressText(const CNameIpRec& panel)
{
    std::string text = panel.GetIpText();
    if (panel.m_nPort != CNameIpRec::kDefaultPort) text += " port " + std::to_string(panel.m_nPort);
    return text;
}

std::vector<std::string> PanelFolderNames(std::span<const CNameIpRec> panels)
{
    std::vector<std::string> names;
    names.reserve(panels.size());
    for (const CNameIpRec& panel : panels) {
        const std::string safe = SafeFolderName(panel.m_strName);
        names.push_back(safe.empty() ? PanelAddressText(panel) : safe);
    }
    // Counted before any name changes, so that the first panel sharing a name is treated like the
    // later ones.
    const std::map<std::string, int> shared = CountFolded(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (shared.at(FoldCase(names[i])) > 1 && names[i] != PanelAddressText(panels[i]))
            names[i] += " (" + PanelAddressText(panels[i]) + ")";

    // Still equal, e.g. names that differ only in unsafe characters at one address: numbered.
    std::set<std::string> taken;
    for (std::string& name : names) {
        std::string candidate = name;
        for (int n = 2; taken.contains(FoldCase(candidate)); ++n) candidate = name + " (" + std::to_string(n) + ")";
        taken.insert(FoldCase(candidate));
        name = std::move(candidate);
    }
    return names;
}
