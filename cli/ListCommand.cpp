/*
 * Lists the panel's files that match an optional pattern, one per line with name, size and time
 * separated by tabs. The panel is identified first, because that decides which of the two listing
 * methods is used.
 */
#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/Panel.h"
#include "cli/TerminalText.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qorfm {

int RunList(const Target& target, std::span<const std::string> args)
{
    std::vector<std::string> operands;
    if (!Operands(args, operands) || operands.size() > 1) return kExitUsage;
    std::string pattern = operands.empty() ? "*.*" : operands[0];
    // The pattern goes to the card in capitals, so "*.csv" asks for "*.CSV". The cast keeps
    // toupper away from negative char values, for which it is undefined.
    std::transform(pattern.begin(), pattern.end(), pattern.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });

    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    CCardFileAccess card(&comm);
    CDirData listing;
    const bool ok = UsesFileCommands() ? card.ListFiles(listing, pattern) : card.ListFilesByPacket(listing, pattern);
    if (!ok) {
        PrintFailure(comm, card);
        return kExitFailed;
    }
    for (int i = 0; i < listing.GetCount(); ++i) {
        const DIR_DATA entry = listing.GetAt(i);
        std::printf("%s\t%s\t%s\n", TerminalText(entry.m_strName).c_str(), TerminalText(entry.m_strSize).c_str(),
                    FormatCardDateTime(entry.m_dateTime).c_str());
    }
    return kExitOk;
}

}  // namespace qorfm
