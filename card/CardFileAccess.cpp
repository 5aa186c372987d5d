/*
 * Carries out file operations on the panel's card by exchanging messages over a communication
 * channel. There are two request forms: file commands, which go through CommandExchange, and
 * framed packets with a checksum, which go through SendFilePacket. Opening, seeking and one
 * listing use commands; the other listing uses packets. Failures come back as false, and where
 * there is something to explain, a line is added to the shared error text.
 */
#include "card/CardFileAccess.h"

#include "card/CardListEntry.h"
#include "link/CommInterface.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr const char* kListError = "Error in Getting Remote file list.";

// Name (or pattern) bytes followed by a NUL, after `prefix`.
std::vector<std::uint8_t> WithNul(std::initializer_list<std::uint8_t> prefix, std::string_view text)
{
    // The prefix holds the bytes that precede the name in the request, so callers must leave room
    // for them and for the closing NUL.
    std::vector<std::uint8_t> bytes(prefix);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

struct StatusEntry {
    std::uint8_t code;
    const char* text;
};

// The codes from 128 up are the ones IsCardStatusError accepts; a new error code needs a change in
// both places.
constexpr StatusEntry kCardStatus[] = {
    {0, "Card Present, No Error"},
    {1, "Card Present, Data Acc. ready, No Error"},
    {2, "Processing Data Acc. Init."},
    {3, "Processing File Close"},
    {4, "File Close Complete"},
    {5, "Processing Format"},
    {6, "Format Complete"},
    {7, "Processing Copy File"},
    {128, "Unexpected Error"},
    {129, "No Card"},
    {130, "Card is Write Protected"},
    {131, "Card is Full"},
    {132, "Card Not Formatted"},
    {133, "Data Buff Err"},
    {134, "Data Flush Err"},
    {135, "Data Acc. Not Initialized"},
    {136, "Format Error"},
};

}  // namespace

// The pointer is kept and used for each exchange, so the channel must outlive its use here.
CCardFileAccess::CCardFileAccess(CCommInterface* pComm) : m_pComm(pComm) {}

// Earlier messages stay, one per line, so a specific cause can be followed by a general one such
// as kListError.
void CCardFileAccess::AppendError(std::string_view text)
{
    if (!m_strError.empty()) m_strError += '\n';
    m_strError += text;
}

// Names travel NUL-terminated, so an embedded NUL would cut one short at the panel. `room` covers
// the characters of all names together; callers have already taken off the prefix and NUL bytes.
bool CCardFileAccess::NamesFit(std::initializer_list<std::string_view> names, std::size_t room)
{
    std::size_t total = 0;
    for (std::string_view name : names) {
        if (name.find('\0') != std::string_view::npos) {
            AppendError("A name that contains a NUL character cannot be sent to the panel.");
            return false;
        }
        total += name.size();
    }
    if (total <= room) return true;
    const std::string limits = std::to_string(total) + " characters" + (names.size() > 1 ? " together" : "") +
                               ", at most " + std::to_string(room) + ".";
    // An empty list never gets here, since its total of 0 fits any room; the other branch can
    // therefore count on a second name.
    if (names.size() == 1)
        AppendError("The name " + std::string(*names.begin()) + " is too long for the panel: " + limits);
    else
        AppendError("The names " + std::string(*names.begin()) + " and " + std::string(*(names.begin() + 1)) +
                    " are too long for the panel: " + limits);
    return false;
}

// Success here means that the exchange worked; the reply's contents are not examined.
bool CCardFileAccess::SendFileCommand(std::uint8_t subCommand, std::span<const std::uint8_t> payload)
{
    return CommandExchange(subCommand, payload, nullptr, nullptr);
}

bool CCardFileAccess::SendFileCommand(std::uint8_t subCommand, std::span<const std::uint8_t> payload,
                                      std::span<std::uint8_t> out, std::size_t& outLen)
{
    return CommandExchange(subCommand, payload, &out, &outLen);
}

// The request is the subcommand byte followed by the payload. In the reply, byte 0 is kept apart
// and only the bytes after it are handed out as data.
bool CCardFileAccess::CommandExchange(std::uint8_t subCommand, std::span<const std::uint8_t> payload,
                                      std::span<std::uint8_t>* pOut, std::size_t* pOutLen)
{
    if (payload.size() > kMaxCommandPayload) {
        AppendError("File command " + std::to_string(subCommand) + " cannot be sent: its " +
                    std::to_string(payload.size()) + " payload bytes exceed the limit of " +
                    std::to_string(kMaxCommandPayload) + ".");
        return false;
    }
    try {
        std::array<std::uint8_t, kMaxCommandPayload + 1> request{};
        request[0] = subCommand;
        std::copy(payload.begin(), payload.end(), request.begin() + 1);
        std::array<std::uint8_t, kReplyCapacity> reply{};
        std::uint32_t replyLen = 0;
        if (!m_pComm->ProcessMsgCode(kFileCommandMessage, std::span(request).first(payload.size() + 1), reply,
                                     replyLen))
            return false;
        if (!pOut || !pOutLen) return true;
        // A read with a nonzero first byte succeeds with no data, so the caller must look at the
        // length as well as the result.
        if (subCommand == kFileRead && reply[0] != 0) {
            *pOutLen = 0;
            return true;
        }
        // Testing for 0 keeps the unsigned subtraction from wrapping. A 5-byte reply yields 4 data
        // bytes, or fewer if the caller's buffer is smaller.
        const std::size_t n = std::min<std::size_t>(replyLen == 0 ? 0 : replyLen - 1, pOut->size());
        std::copy_n(reply.begin() + 1, n, pOut->begin());
        *pOutLen = n;
        return true;
    } catch (...) {
        // Exceptions end here as a plain failure, without adding a message.
        return false;
    }
}

bool CCardFileAccess::SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position)
{
    // The offset goes out low byte first, with the origin after it: 300 is sent as 44, 1, 0, 0.
    // The unsigned copy keeps the bit pattern of negative offsets for shifting.
    const auto v = static_cast<std::uint32_t>(offset);
    const std::uint8_t payload[5] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24), origin};
    std::array<std::uint8_t, kReplyCapacity - 1> out{};
    std::size_t n = 0;
    if (!SendFileCommand(kFileSeek, payload, out, n)) return false;
    // A position made up of missing bytes would send the reader elsewhere in the file.
    if (n < 4) {
        AppendError("The panel answered a seek with " + std::to_string(n) + " bytes instead of a 4-byte position.");
        return false;
    }
    // Also low byte first. Four bytes of 255 give -1, which is why OpenFile checks for a negative
    // size.
    position = static_cast<std::int32_t>(out[0] | (std::uint32_t{out[1]} << 8) | (std::uint32_t{out[2]} << 16) |
                                         (std::uint32_t{out[3]} << 24));
    return true;
}

// Finds the size by seeking to the end, then seeks back so that reading begins at byte 0. On
// success the file stays open on the panel, and `size` is set only then.
bool CCardFileAccess::OpenFile(std::string_view name, bool requireNonEmpty, std::uint32_t& size)
{
    size = 0;
    // Two bytes are reserved: the flag before the name and the NUL after it.
    if (!NamesFit({name}, kMaxCommandPayload - 2)) return false;
    // The result is ignored, so a failed prepare does not stop the open from being tried.
    SendFileCommand(kFilePrepare);
    if (!SendFileCommand(kFileOpen, WithNul({static_cast<std::uint8_t>(requireNonEmpty ? 0 : 1)}, name)))
        return false;
    std::int32_t end = 0;
    std::int32_t start = 0;
    if (SeekFile(kSeekFromEnd, 0, end) && SeekFile(kSeekFromStart, 0, start)) {
        const std::string file(name);
        if (end < 0)
            AppendError("The panel gave the size of " + file + " as " + std::to_string(end) + " bytes.");
        else if (start != 0)
            AppendError("The panel put the start of " + file + " at byte " + std::to_string(start) + ".");
        else if (requireNonEmpty && end == 0)
            AppendError(file + " is empty.");
        else {
            size = static_cast<std::uint32_t>(end);
            return true;
        }
    }
    // The panel has already opened the file by now, so each failure after the open must close it
    // again.
    SendFileCommand(kFileClose);
    return false;
}

// Entries are added as they arrive, so a failed listing may leave some of them in `listing`. The
// end command is sent only after a complete list, and its result does not matter.
bool CCardFileAccess::ListFiles(CDirData& listing, std::string_view pattern)
{
    if (NamesFit({pattern}, kMaxCommandPayload - 1)) {
        SendFileCommand(kFilePrepare);
        if (SendFileCommand(kFileListBegin, WithNul({}, pattern)) && ReadListEntries(listing)) {
            SendFileCommand(kFileListEnd);
            return true;
        }
    }
    AppendError(kListError);
    return false;
}

bool CCardFileAccess::ReadListEntries(CDirData& listing)
{
    for (std::size_t entries = 0;; ++entries) {
        std::array<std::uint8_t, kReplyCapacity> data{};
        std::size_t n = 0;
        if (!SendFileCommand(kFileListNext, {}, data, n)) return false;
        // An empty answer or a leading zero byte marks the end of the list.
        if (n == 0 || data[0] == 0) return true;
        // Tested after the end marker, so a list of exactly kMaxListEntries still succeeds; only
        // one more entry is refused. This bounds the loop if the panel never ends its list.
        if (entries == kMaxListEntries) {
            AppendError("The panel listed more than " + std::to_string(kMaxListEntries) +
                        " entries without ending its list; the listing was stopped there.");
            return false;
        }
        listing.Add(ParseCommandListEntry(std::span(data).first(n)));
    }
}

bool CCardFileAccess::ListFilesByPacket(CDirData& listing, std::string_view pattern)
{
    // Four bytes are reserved: two command bytes, the length and the NUL.
    bool ok = NamesFit({pattern}, kMaxPacketPayload - 4);
    std::uint16_t count = 0;
    if (ok) {
        // The length byte counts the NUL, so "*.*" is sent with 4; an empty pattern is sent with 0
        // and no NUL.
        const std::vector<std::uint8_t> begin =
            pattern.empty() ? std::vector<std::uint8_t>{kPacketList, kListBegin, 0}
                            : WithNul({kPacketList, kListBegin, static_cast<std::uint8_t>(pattern.size() + 1)}, pattern);
        ok = SendFilePacket(begin, &count);
    }
    // Stops at the announced count or at an entry flagged as last, whichever comes first. A count
    // of 0 goes straight to the end packet.
    for (unsigned i = 0; ok && i < count; ++i) {
        const std::uint8_t next[] = {kPacketList, kListNext};
        std::uint16_t last = 0;
        DIR_DATA entry;
        ok = SendFilePacket(next, &last, &entry);
        if (!ok) break;
        listing.Add(entry);
        if (last == 1) break;
    }
    if (ok) {
        const std::uint8_t end[] = {kPacketList, kListEnd};
        // Unlike in ListFiles, a failed end packet makes the whole listing fail, though its
        // entries have been added.
        ok = SendFilePacket(end);
    }
    if (ok) return true;
    AppendError(kListError);
    return false;
}

// Both ends are included and the sum keeps its low 8 bits: 200 and 100 give 300, stored as 44.
std::uint8_t CCardFileAccess::PacketChecksum(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last)
{
    if (last < first || first >= bytes.size()) return 0;
    last = std::min(last, bytes.size() - 1);
    unsigned sum = 0;
    for (std::size_t i = first; i <= last; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

bool CCardFileAccess::SendFilePacket(std::span<const std::uint8_t> payload, std::uint16_t* pValue, DIR_DATA* pEntry)
{
    if (payload.empty() || payload.size() > kMaxPacketPayload) {
        AppendError("A file packet cannot be sent with " + std::to_string(payload.size()) +
                    " payload bytes; it takes 1 to " + std::to_string(kMaxPacketPayload) + ".");
        return false;
    }
    const std::size_t n = payload.size();
    std::array<std::uint8_t, 255> packet{};
    packet[0] = kPacketHeader0;
    packet[1] = kPacketHeader1;
    // The length covers the whole packet: two header bytes, the length itself, the payload and the
    // checksum. A 2-byte payload gives 6, with the checksum of bytes 0 to 4 in byte 5.
    packet[2] = static_cast<std::uint8_t>(n + 4);
    std::copy(payload.begin(), payload.end(), packet.begin() + 3);
    packet[n + 3] = PacketChecksum(packet, 0, n + 2);

    std::array<std::uint8_t, 255> reply{};
    std::uint32_t replyLen = 0;
    try {
        if (!m_pComm->ProcessMsgCode(kFilePacketMessage, std::span(packet).first(n + 4), reply, replyLen))
            return false;
    } catch (...) {
        return false;
    }

    const std::uint8_t packetCommand = payload[0];
    const bool namePacket = packetCommand == kPacketDelete || packetCommand == kPacketRename;
    // A reply without the packet header is a failure; for delete and rename its first byte may
    // still tell that the file is in use.
    if (reply[0] != kPacketHeader0 || reply[1] != kPacketHeader1) {
        if (namePacket && reply[0] == kFileInUse) AppendError("Error: File may be in use.");
        return false;
    }
    // The card status is judged before the packet's own result: 129 ends here as "Error: No Card",
    // while 0 to 7 pass.
    if (IsCardStatusError(reply[3])) {
        AppendError("Error: " + std::string(GetCardStatusText(reply[3])));
        return false;
    }
    if (namePacket) {
        if (reply[4] == 0) return true;
        AppendError("Error: " + std::string(GetPacketResultText(packetCommand, reply[4])));
        return false;
    }
    if (packetCommand == kPacketList && n >= 2) {
        if (payload[1] == kListBegin) {
            // The count comes high byte first, unlike seek positions: 1 and 44 make 300.
            if (pValue) *pValue = static_cast<std::uint16_t>((reply[4] << 8) | reply[5]);
        } else if (payload[1] == kListNext) {
            // ListFilesByPacket takes a 1 here as the mark of the last entry.
            if (pValue) *pValue = reply[4];
            if (pEntry) *pEntry = ParsePacketListEntry(reply);
        }
    }
    return true;
}

// A code outside the table gives an empty text.
std::string_view CCardFileAccess::GetCardStatusText(std::uint8_t code)
{
    for (const StatusEntry& e : kCardStatus)
        if (e.code == code) return e.text;
    return {};
}

bool CCardFileAccess::IsCardStatusError(std::uint8_t code)
{
    return code >= 128 && code <= 136;
}

// Code 2 depends on the packet: a bad new name for a rename, otherwise a missing source file. Code
// 0 means success and is handled by SendFilePacket before this is called.
std::string_view CCardFileAccess::GetPacketResultText(std::uint8_t packet, std::uint8_t code)
{
    if (code == kFileInUse) return "File may be in use.";
    if (code == 1) return "Source filename invalid";
    if (packet == kPacketRename) {
        switch (code) {
        case 2:
            return "New filename invalid";
        case 3:
            return "Filenames are not unique";
        case 4:
            return "Rename failed";
        default:
            break;
        }
    } else if (code == 2) {
        return "Source file not found";
    }
    return "Unknown";
}
