/*
 * Renames one file on the panel's card. Exactly two operands are required, checked before
 * connecting and passed on in the order given; once the panel is identified, UsesFileCommands()
 * picks which of two calls does it.
 */
#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/Panel.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

namespace qorfm {

int RunRename(const Target& target, std::span<const std::string> args)
{
    std::vector<std::string> names;
    if (!Operands(args, names) || names.size() != 2) return kExitUsage;
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    CCardFileAccess card(&comm);
    const bool ok =
        UsesFileCommands() ? card.RenameFile(names[0], names[1]) : card.RenameFileByPacket(names[0], names[1]);
    if (ok) return kExitOk;
    PrintFailure(comm, card);
    return kExitFailed;
}

}  // namespace qorfm
