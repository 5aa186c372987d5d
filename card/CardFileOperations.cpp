// Delete, rename and backup on the card, one name at a time or for a list of names.

#include "card/CardFileAccess.h"

#include <functional>
#include <vector>

namespace {

// Each name ends in its own NUL, so "A.CSV" and "B.CSV" together give 12 bytes. That extra byte
// per name is what the callers subtract from kMaxCommandPayload before they check the lengths.
std::vector<std::uint8_t> NamesPayload(std::initializer_list<std::string_view> names)
{
    std::vector<std::uint8_t> bytes;
    for (std::string_view name : names) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::string DeleteFailed(std::string_view name)
{
    return "Error in deleting file.\nCould not delete " + std::string(name) + ".";
}

std::string RenameFailed(std::string_view name)
{
    return "Error in renaming file.\nCould not rename " + std::string(name) + ".";
}

std::string BackupFailed(std::string_view name)
{
    return "Unable to backup " + std::string(name) + ".";
}

// Works in list order and returns at the first false, leaving later names untouched. An empty list
// succeeds without sending anything.
bool ForEachName(std::span<const std::string> names, const std::function<bool(const std::string&)>& operation)
{
    for (const std::string& name : names)
        if (!operation(name)) return false;
    return true;
}

}  // namespace

bool CCardFileAccess::DeleteFile(std::string_view name)
{
    // 254 characters plus the NUL fill the 255-byte payload exactly. The && keeps a refused name
    // from being sent, and the text below is appended after the reason NamesFit has already left.
    if (NamesFit({name}, kMaxCommandPayload - 1) && SendFileCommand(kFileDelete, NamesPayload({name}))) return true;
    AppendError(DeleteFailed(name));
    return false;
}

bool CCardFileAccess::RenameFile(std::string_view oldName, std::string_view newName)
{
    // Both names share 253 characters, as each brings a NUL. The order matters: the old name goes
    // first, then the new one.
    if (NamesFit({oldName, newName}, kMaxCommandPayload - 2) &&
        SendFileCommand(kFileRename, NamesPayload({oldName, newName})))
        return true;
    AppendError(RenameFailed(oldName));
    return false;
}

bool CCardFileAccess::BackupFile(std::string_view name)
{
    if (NamesFit({name}, kMaxCommandPayload - 1) && SendFileCommand(kFileBackup, NamesPayload({name}))) return true;
    AppendError(BackupFailed(name));
    return false;
}

bool CCardFileAccess::SendNamePacket(std::uint8_t packet, std::initializer_list<std::string_view> names)
{
    // Each name travels with a length byte before it and a NUL after it.
    if (!NamesFit(names, kMaxPacketPayload - 1 - 2 * names.size())) return false;
    // The sub-command byte is the "- 1" in the room above; the two bytes per name leave 248
    // characters for one name and 246 for two.
    std::vector<std::uint8_t> payload{packet};
    for (std::string_view name : names) {
        // The length counts the NUL, so "A.CSV" is sent as 6. The room check keeps this at 249 or
        // less, so the cast loses nothing.
        payload.push_back(static_cast<std::uint8_t>(name.size() + 1));
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
    }
    return SendFilePacket(payload);
}

bool CCardFileAccess::DeleteFileByPacket(std::string_view name)
{
    // A name that does not fit and a failed exchange both end here with the same closing text.
    if (SendNamePacket(kPacketDelete, {name})) return true;
    AppendError(DeleteFailed(name));
    return false;
}

bool CCardFileAccess::RenameFileByPacket(std::string_view oldName, std::string_view newName)
{
    if (SendNamePacket(kPacketRename, {oldName, newName})) return true;
    AppendError(RenameFailed(oldName));
    return false;
}

bool CCardFileAccess::DeleteFiles(std::span<const std::string> names)
{
    return ForEachName(names, [this](const std::string& name) { return DeleteFile(name); });
}

bool CCardFileAccess::DeleteFilesByPacket(std::span<const std::string> names)
{
    return ForEachName(names, [this](const std::string& name) { return DeleteFileByPacket(name); });
}

bool CCardFileAccess::BackupFiles(std::span<const std::string> names)
{
    return ForEachName(names, [this](const std::string& name) { return BackupFile(name); });
}
