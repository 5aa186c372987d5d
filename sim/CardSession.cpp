/*
 * Turns one connection's requests into the replies of an emulated panel. Handle picks by message
 * code between an identity block, file commands and checksummed file packets; the last two work on
 * the shared CardFolder and translate its results into two different sets of codes. Both ways of
 * listing use the same m_listing, m_nextEntry and m_listActive, so beginning one kind replaces a
 * listing of the other. A read or seek needs an earlier open on the same session, and a listing
 * step needs an earlier begin.
 */
#include "sim/CardSession.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qorsim {

namespace {

// Frame status codes the panel answers a failed request with.
constexpr std::uint8_t kStatusWrongCode = 3;   // message code the panel does not serve
constexpr std::uint8_t kStatusBadLoad = 11;    // malformed request data
constexpr std::uint8_t kStatusFileSystem = 24; // the card refused the file operation

enum : std::uint8_t {
    kRead = 0, kSeek = 2, kOpen = 3, kClose = 4, kListBegin = 6, kListNext = 7, kListEnd = 8,
    kDelete = 13, kRename = 14, kBackup = 16, kBackupAllCsv = 17, kPrepare = 21,
};
enum : std::uint8_t { kPacketList = 11, kPacketDelete = 14, kPacketRename = 15 };

constexpr std::uint8_t kPacketHeader0 = 0x71;
constexpr std::uint8_t kPacketHeader1 = 0x14;
constexpr std::uint8_t kNak = 0x15;       // first byte of the answer to a packet the panel cannot take
constexpr std::uint8_t kFileInUse = 241;
constexpr std::size_t kCommandNameMax = 242;  // name, NUL and 11 bytes fit the 254 reply data bytes
constexpr std::size_t kPacketNameMax = 32;

// Success carries two statuses: 0 for the frame, and a 0 put in front of the data for the command
// itself. Ok({5}) sends the payload 0, 5 and Ok() a lone 0.
dorrel::PanelReply Ok(std::vector<std::uint8_t> data = {})
{
    data.insert(data.begin(), 0);
    return {0, std::move(data)};
}

dorrel::PanelReply Refused(std::uint8_t status)
{
    return {status, {}};
}

dorrel::PanelReply Done(CardResult r)
{
    return r == CardResult::Ok ? Ok() : Refused(kStatusFileSystem);
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Exactly `count` NUL-terminated texts filling `bytes`.
std::optional<std::vector<std::string>> NulTexts(std::span<const std::uint8_t> bytes, std::size_t count)
{
    // Cuts one text off the front per round. With a count of 2, A 0 B 0 gives A and B; A 0 B fails
    // for want of the last NUL, A 0 B 0 C for the byte left over. A lone NUL is a valid empty
    // text.
    std::vector<std::string> texts;
    while (texts.size() < count) {
        const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        if (nul == bytes.end()) return std::nullopt;
        texts.emplace_back(bytes.begin(), nul);
        bytes = bytes.subspan(static_cast<std::size_t>(nul - bytes.begin()) + 1);
    }
    if (!bytes.empty()) return std::nullopt;
    return texts;
}

// Length-prefixed texts of a packet: each a byte n, then n - 1 characters and a NUL.
std::optional<std::vector<std::string>> PacketTexts(std::span<const std::uint8_t> bytes, std::size_t count)
{
    std::vector<std::string> texts;
    while (texts.size() < count) {
        if (bytes.empty()) return std::nullopt;
        const std::size_t n = bytes[0];
        // The length byte counts the NUL but not itself: 3 A B 0 gives AB, and 1 0 an empty text.
        // Zero is turned away because n - 1 would wrap around, and the size test comes before
        // bytes[n] to keep the index in range.
        if (n == 0 || bytes.size() < 1 + n || bytes[n] != 0) return std::nullopt;
        const auto text = bytes.subspan(1, n - 1);
        if (std::find(text.begin(), text.end(), std::uint8_t{0}) != text.end()) return std::nullopt;
        texts.emplace_back(text.begin(), text.end());
        bytes = bytes.subspan(1 + n);
    }
    if (!bytes.empty()) return std::nullopt;
    return texts;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Hour, minute, second, day, month, then the year high byte first.
void PutDateTime(std::vector<std::uint8_t>& out, const CardEntry& e)
{
    for (int v : {e.hour, e.minute, e.second, e.day, e.month}) out.push_back(static_cast<std::uint8_t>(v));
    PutBigEndian(out, static_cast<std::uint32_t>(e.year), 2);
}

std::uint8_t Sum(std::span<const std::uint8_t> bytes)
{
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum);
}

// An entry of the listing fault: a small CSV file named after its number.
CardEntry MadeUpEntry(std::size_t number)
{
    CardEntry e;
    e.name = "X" + std::to_string(number) + ".CSV";
    e.size = 1;
    e.year = 2021;
    e.month = 2;
    e.day = 28;
    e.hour = 13;
    return e;
}

bool IsCardError(std::uint8_t status)
{
    return status >= 128 && status <= 136;
}

// A missing file has its own code here, 2, while RenameResult reports it as 1 together with a bad
// name, so the two tables cannot be merged. Results that leave the switch give the general
// failure, 3 here and 4 there.
std::uint8_t DeleteResult(CardResult r)
{
    switch (r) {
    case CardResult::Ok:
        return 0;
    case CardResult::BadName:
    case CardResult::NotAFile:
        return 1;
    case CardResult::NotFound:
        return 2;
    case CardResult::InUse:
        return kFileInUse;
    case CardResult::BadNewName:
    case CardResult::Exists:
    case CardResult::Failed:
        break;
    }
    return 3;
}

std::uint8_t RenameResult(CardResult r)
{
    switch (r) {
    case CardResult::Ok:
        return 0;
    case CardResult::BadName:
    case CardResult::NotFound:
    case CardResult::NotAFile:
        return 1;
    case CardResult::BadNewName:
        return 2;
    case CardResult::Exists:
        return 3;
    case CardResult::InUse:
        return kFileInUse;
    case CardResult::Failed:
        break;
    }
    return 4;
}

}  // namespace

CardSession::CardSession(CardFolder& card, const PanelIdentity& identity, const CardFaults& faults)
    : m_card(card), m_identity(identity), m_faults(faults)
{
    // At least 1, because a read that brings no bytes is answered as end of file; at most 254, the
    // data bytes a reply holds behind its status byte.
    m_faults.readSize = std::clamp<std::size_t>(m_faults.readSize, 1, CardFaults::kFullRead);
}

dorrel::PanelReply CardSession::Handle(std::uint8_t code, std::span<const std::uint8_t> data)
{
    switch (code) {
    case kIdentityMessage: {
        // Zero-filled first, so the bytes between the fields stay 0. The build goes out low byte
        // first: 200 becomes C8 00 00 00 in hex. Unlike in Ok(), no command status stands in
        // front.
        dorrel::PanelReply r{0, std::vector<std::uint8_t>(52, 0)};
        r.payload[0] = m_identity.type;
        r.payload[4] = static_cast<std::uint8_t>(m_identity.firmwareLetter);
        r.payload[5] = m_identity.firmwareNumber;
        for (std::size_t i = 0; i < 4; ++i) r.payload[48 + i] = static_cast<std::uint8_t>(m_identity.build >> (8 * i));
        return r;
    }
    case kFileCommandMessage:
        return FileCommand(data);
    case kFilePacketMessage:
        return FilePacket(data);
    default:
        return Refused(kStatusWrongCode);
    }
}

// Returns a pointer so that a configured result of 0 differs from no match. If a name is listed
// twice, the first one wins.
const std::uint8_t* CardSession::NamedResult(std::string_view name) const
{
    for (const auto& [faultName, result] : m_faults.namedResults)
        if (SameName(faultName, name)) return &result;
    return nullptr;
}

dorrel::PanelReply CardSession::FileCommand(std::span<const std::uint8_t> data)
{
    if (data.empty()) return Refused(kStatusBadLoad);
    const std::uint8_t command = data[0];
    const auto payload = data.subspan(1);
    switch (command) {
    case kPrepare:
        return Ok();
    case kRead: {
        if (!m_file || !payload.empty()) return Refused(!m_file ? kStatusFileSystem : kStatusBadLoad);
        dorrel::PanelReply reply{0, std::vector<std::uint8_t>(1 + m_faults.readSize, 0)};
        // The file reads straight into the reply behind the status byte, which is already 0. The
        // buffer has room for a full read and is then cut: 10 bytes read give a payload of 11.
        const auto n = m_file->Read(std::span(reply.payload).subspan(1));
        if (!n) return Refused(kStatusFileSystem);
        if (*n == 0) return {0, {1}};  // end of file: status 1, no data
        reply.payload.resize(1 + *n);
        return reply;
    }
    case kSeek: {
        if (payload.size() != 5) return Refused(kStatusBadLoad);
        if (!m_file) return Refused(kStatusFileSystem);
        const auto offset = static_cast<std::int32_t>(payload[0] | (std::uint32_t{payload[1]} << 8) |
                                                      (std::uint32_t{payload[2]} << 16) | (std::uint32_t{payload[3]} << 24));
        const auto position = m_file->Seek(offset, payload[4]);
        if (!position) return Refused(kStatusFileSystem);
        auto p = static_cast<std::uint32_t>(*position);
        // Alters only the reported position, not where the file stands. With openShortBy 30 a
        // position of 100 is reported as 70, with 500 as 1, since at most p - 1 is taken away.
        // Zero is left out because p - 1 would wrap around.
        if (payload[4] == 1 && p > 0) p -= std::min(p - 1, m_faults.openShortBy);
        return Ok({static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16),
                   static_cast<std::uint8_t>(p >> 24)});
    }
    case kOpen: {
        if (payload.empty() || payload[0] > 1) return Refused(kStatusBadLoad);
        const auto name = NulTexts(payload.subspan(1), 1);
        if (!name) return Refused(kStatusBadLoad);
        // The name has been checked by now, so a malformed request leaves the earlier file open.
        // From here on that file is gone, even when the card refuses the new one.
        m_file.reset();
        return Done(m_card.Open((*name)[0], m_file));
    }
    case kClose:
        m_file.reset();
        return Ok();
    case kListBegin: {
        const auto pattern = NulTexts(payload, 1);
        if (!pattern) return Refused(kStatusBadLoad);
        m_listing = m_card.List((*pattern)[0]);
        std::erase_if(m_listing, [](const CardEntry& e) { return e.name.size() > kCommandNameMax; });
        m_nextEntry = 0;
        m_extraSent = 0;
        m_listActive = true;
        return Ok();
    }
    case kListNext: {
        // Without a listing in progress (say on a new connection) an error, not a silent end.
        if (!m_listActive) return Refused(kStatusFileSystem);
        CardEntry extra;
        // The card's own entries go first, then the made-up ones. A bare Ok() marks the end and
        // leaves the listing active, so asking again gives the same answer.
        if (m_nextEntry >= m_listing.size()) {
            if (m_extraSent >= m_faults.extraEntries) return Ok();
            extra = MadeUpEntry(m_extraSent++);
        }
        const CardEntry& e = m_nextEntry < m_listing.size() ? m_listing[m_nextEntry++] : extra;
        std::vector<std::uint8_t> entry(e.name.begin(), e.name.end());
        entry.push_back(0);
        PutBigEndian(entry, e.size, 4);
        PutDateTime(entry, e);
        return Ok(std::move(entry));
    }
    case kListEnd:
        m_listing.clear();
        m_listActive = false;
        return Ok();
    case kDelete:
    case kBackup: {
        const auto name = NulTexts(payload, 1);
        if (!name) return Refused(kStatusBadLoad);
        // A configured result refuses the command whatever its value, even 0, and the card is not
        // touched.
        if (NamedResult((*name)[0])) return Refused(kStatusFileSystem);
        return Done(command == kDelete ? m_card.Delete((*name)[0]) : m_card.Backup((*name)[0]));
    }
    case kRename: {
        const auto names = NulTexts(payload, 2);
        if (!names) return Refused(kStatusBadLoad);
        if (NamedResult((*names)[0])) return Refused(kStatusFileSystem);
        return Done(m_card.Rename((*names)[0], (*names)[1]));
    }
    case kBackupAllCsv:
        return payload.empty() ? Done(m_card.BackupAllCsv()) : Refused(kStatusBadLoad);
    default:
        return Refused(kStatusBadLoad);
    }
}

// Wraps a body as header, total length, card status, body and checksum: status 0 with the body 0
// gives 71 14 06 00 00 8B in hex. The length is a single byte, so a body has to stay within 250
// bytes. The checksum covers the bytes in front of it and therefore comes last.
std::vector<std::uint8_t> CardSession::PacketReply(std::uint8_t status, std::vector<std::uint8_t> body) const
{
    std::vector<std::uint8_t> reply(body.size() + 5);
    reply[0] = kPacketHeader0;
    reply[1] = kPacketHeader1;
    reply[2] = static_cast<std::uint8_t>(reply.size());
    reply[3] = status;
    std::copy(body.begin(), body.end(), reply.begin() + 4);
    reply.back() = Sum(std::span(reply).first(reply.size() - 1));
    return reply;
}

// Checks the envelope, then serves by the first payload byte. 71 14 06 0B 02 98 in hex has the
// payload 0B 02, which ends a listing; 98 is the sum of the five bytes before it. A NAK travels in
// a frame of status 0.
dorrel::PanelReply CardSession::FilePacket(std::span<const std::uint8_t> data)
{
    const dorrel::PanelReply nak{0, {kNak}};
    // The size tests stand first to keep the indexing behind them in range. Five bytes are the
    // least: two of header, the length, one of payload and the sum, so payload[0] exists below.
    if (data.size() < 5 || data.size() > 255 || data[0] != kPacketHeader0 || data[1] != kPacketHeader1 ||
        data[2] != data.size() || Sum(data.first(data.size() - 1)) != data.back())
        return nak;
    const auto payload = data.subspan(3, data.size() - 4);
    const std::uint8_t status = m_faults.cardStatus;
    switch (payload[0]) {
    case kPacketList:
        return ListPacket(payload, status);
    case kPacketDelete:
    case kPacketRename: {
        const bool isDelete = payload[0] == kPacketDelete;
        const auto names = PacketTexts(payload.subspan(1), isDelete ? 1 : 2);
        if (!names) return nak;
        if (IsCardError(status)) return {0, PacketReply(status, {0})};
        if (const std::uint8_t* result = NamedResult((*names)[0])) return {0, PacketReply(status, {*result})};
        const CardResult r = isDelete ? m_card.Delete((*names)[0]) : m_card.Rename((*names)[0], (*names)[1]);
        if (r == CardResult::InUse) {
            // A panel answers for a file in use without its packet header.
            std::vector<std::uint8_t> reply = PacketReply(status, {kFileInUse});
            reply[0] = kFileInUse;
            return {0, std::move(reply)};
        }
        return {0, PacketReply(status, {isDelete ? DeleteResult(r) : RenameResult(r)})};
    }
    default:
        return nak;
    }
}

// Payload byte 1 selects begin (0), next (1) or end (2). Unlike kListNext, which answers Ok() when
// the entries run out, a next past the last entry is a NAK.
dorrel::PanelReply CardSession::ListPacket(std::span<const std::uint8_t> payload, std::uint8_t status)
{
    const dorrel::PanelReply nak{0, {kNak}};
    if (payload.size() < 2) return nak;
    switch (payload[1]) {
    case 0: {
        std::string pattern;
        if (payload.size() < 3) return nak;
        // A lone 0 byte leaves the pattern empty. PacketTexts refuses a length of 0, hence the
        // case of its own.
        if (payload[2] != 0 || payload.size() != 3) {
            const auto texts = PacketTexts(payload.subspan(2), 1);
            if (!texts) return nak;
            pattern = (*texts)[0];
        }
        m_listing.clear();
        m_nextEntry = 0;
        m_listActive = !IsCardError(status);
        if (m_listActive) {
            m_listing = m_card.List(pattern);
            std::erase_if(m_listing, [](const CardEntry& e) { return e.name.size() > kPacketNameMax; });
        }
        // The count field has two bytes, so a longer listing is announced as 65535; next still
        // serves the entries beyond.
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(m_listing.size(), 0xFFFF));
        std::vector<std::uint8_t> body;
        PutBigEndian(body, count, 2);
        return {0, PacketReply(status, std::move(body))};
    }
    case 1: {
        if (payload.size() != 2) return nak;
        if (IsCardError(status)) return {0, PacketReply(status, {0})};
        if (!m_listActive || m_nextEntry >= m_listing.size()) return nak;
        const CardEntry& e = m_listing[m_nextEntry++];
        // m_nextEntry has moved on by now and equals the size exactly on the last entry: of three,
        // only the third is flagged 1.
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(m_nextEntry == m_listing.size() ? 1 : 0), 0};
        body.insert(body.end(), e.name.begin(), e.name.end());
        // Pads the name with NULs; one of the full 32 bytes has none behind it. With the fields
        // below the body comes to 49 bytes, the packet to 54.
        body.resize(2 + kPacketNameMax, 0);
        PutBigEndian(body, e.size, 4);
        body.resize(body.size() + 4, 0);
        PutDateTime(body, e);
        return {0, PacketReply(status, std::move(body))};
    }
    case 2:
        if (payload.size() != 2) return nak;
        m_listing.clear();
        m_listActive = false;
        return {0, PacketReply(status, {})};
    default:
        return nak;
    }
}

// The outer lambda keeps its own copies of identity and faults but only a reference to the card,
// so the sessions it makes share the card's files, not open files or listings. The inner one holds
// its session by shared_ptr, which keeps it alive as long as a copy of the handler exists.
dorrel::PanelServer::HandlerFactory MakeCardHandlerFactory(CardFolder& card, PanelIdentity identity, CardFaults faults)
{
    return [&card, identity, faults] {
        auto session = std::make_shared<CardSession>(card, identity, faults);
        return [session](std::uint8_t code, std::span<const std::uint8_t> data) { return session->Handle(code, data); };
    };
}

}  // namespace qorsim
