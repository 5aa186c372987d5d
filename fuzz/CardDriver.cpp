/*
 * Runs one card operation over a channel and aborts through FUZZ_CHECK when its outcome breaks a
 * promise. An operation may fail, since the panel can answer anything, but a failure must leave
 * the expected text or an unset size. Listings are checked entry by entry against the bytes the
 * panel delivered. The card object lives for one operation, while the channel, the delivered bytes
 * and the device information outlast it, so a run of operations shares them.
 */
#include "fuzz/CardDriver.h"

#include "card/CardFileAccess.h"
#include "fuzz/FuzzCheck.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace qorfuzz {

namespace {

constexpr std::string_view kListError = "Error in Getting Remote file list.";

bool EndsWith(std::string_view text, std::string_view tail)
{
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every entry came out of the panel's bytes: its name is a run of them, no longer than a
// reply can carry, trimmed, without NUL; its size is a 32-bit decimal; a valid date is one.
void CheckListing(const CDirData& listing, std::size_t maxName, const std::vector<std::uint8_t>& delivered)
{
    for (int i = 0; i < listing.GetCount(); ++i) {
        const DIR_DATA entry = listing.GetAt(i);
        const std::string& name = entry.m_strName;
        FUZZ_CHECK(name.size() <= maxName);
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        FUZZ_CHECK(name.empty() || (!IsWhite(name.front()) && !IsWhite(name.back())));
        // The cast lets bytes above 0x7F match where char is signed: 0xFC is -4 as such a char but
        // 252 once cast.
        FUZZ_CHECK(std::search(delivered.begin(), delivered.end(), name.begin(), name.end(), [](std::uint8_t a, char b) {
                       return a == static_cast<std::uint8_t>(b);
                   }) != delivered.end());

        std::int32_t size = 0;
        const std::string& sizeText = entry.m_strSize;
        const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        FUZZ_CHECK(error == std::errc() && end == sizeText.data() + sizeText.size());
        // Writing the number back rejects spellings that from_chars accepts, such as 007, which
        // would return as 7.
        FUZZ_CHECK(std::to_string(size) == sizeText);

        const CCardDateTime& t = entry.m_dateTime;
        if (t.IsValid()) {
            FUZZ_CHECK(t.GetYear() >= 100 && t.GetYear() <= 9999);
            FUZZ_CHECK(t.GetMonth() >= 1 && t.GetMonth() <= 12);
            FUZZ_CHECK(t.GetDay() >= 1 && t.GetDay() <= 31);
            FUZZ_CHECK(t.GetHour() < 24 && t.GetMinute() < 60 && t.GetSecond() < 60);
            FUZZ_CHECK(t.GetDayOfWeek() >= 0 && t.GetDayOfWeek() <= 6);
        }
        // An invalid date must format to some text too, so this stands outside the test above.
        FUZZ_CHECK(!FormatCardDateTime(t).empty());
        (void)entry.IsDirectory();
        (void)entry.IsCsvFile();
    }
}

void List(CCardFileAccess& card, bool byPackets, const std::vector<std::uint8_t>& delivered)
{
    CDirData listing;
    const bool ok = byPackets ? card.ListFilesByPacket(listing, "*.*") : card.ListFiles(listing, "*.*");
    // A command entry is at most the 254 data bytes of a reply; a packet entry's name 32 bytes.
    CheckListing(listing, byPackets ? 32 : CCardFileAccess::kReplyCapacity - 1, delivered);
    if (!ok) FUZZ_CHECK(EndsWith(card.GetErrorText(), kListError));
}

void ReadFile(CCardFileAccess& card)
{
    std::uint32_t size = 0;
    if (!card.OpenFile("LOG1.CSV", true, size)) {
        FUZZ_CHECK(size == 0);
        return;
    }
    FUZZ_CHECK(size != 0);
    // The loop has no count of its own: it ends at a failed command or a read of no bytes.
    for (;;) {
        std::array<std::uint8_t, CCardFileAccess::kReplyCapacity> chunk{};
        // Goes in as the room in the chunk and comes back as the bytes read, which must leave at
        // least one free.
        std::size_t n = chunk.size();
        if (!card.SendFileCommand(CCardFileAccess::kFileRead, {}, chunk, n)) return;
        FUZZ_CHECK(n < chunk.size());
        if (n == 0) break;
    }
    card.SendFileCommand(CCardFileAccess::kFileClose);
}

void CheckFailure(bool ok, const CCardFileAccess& card, std::string_view text)
{
    // The text is read here, after the operation has run, since the card comes by reference.
    if (!ok) FUZZ_CHECK(EndsWith(card.GetErrorText(), text));
}

}  // namespace

void RunCardOperation(CardOperation operation, CCommInterface& comm, const std::vector<std::uint8_t>& delivered)
{
    CCardFileAccess card(&comm);
    switch (operation) {
    case CardOperation::Connect: {
        // A refused panel is an allowed outcome and ends the operation before a type or listing is
        // checked.
        if (!comm.CheckDeviceType()) return;
        FUZZ_CHECK(GetDeviceInfo().Type() != 0);
        (void)HasFileAccessCommands();
        (void)SupportsDataLogView();
        List(card, !UsesFileCommands(), delivered);
        return;
    }
    case CardOperation::ListByCommands:
        List(card, false, delivered);
        return;
    case CardOperation::ListByPackets:
        List(card, true, delivered);
        return;
    case CardOperation::ReadFile:
        ReadFile(card);
        return;
    case CardOperation::DeleteByPacket:
        CheckFailure(card.DeleteFileByPacket("LOG1.CSV"), card, "Could not delete LOG1.CSV.");
        return;
    case CardOperation::RenameByPacket:
        CheckFailure(card.RenameFileByPacket("LOG1.CSV", "LOG2.CSV"), card, "Could not rename LOG1.CSV.");
        return;
    case CardOperation::DeleteByCommands: {
        const std::string names[] = {"A.CSV", "B.CSV"};
        // Either name may be the one that failed, so the shared end of both messages is compared.
        CheckFailure(card.DeleteFiles(names), card, ".CSV.");
        return;
    }
    case CardOperation::RenameAndBackup:
        CheckFailure(card.RenameFile("LOG1.CSV", "LOG2.CSV"), card, "Could not rename LOG1.CSV.");
        // Runs whether or not the rename succeeded, so each failure is checked by its own text.
        CheckFailure(card.BackupFile("LOG2.CSV"), card, "Unable to backup LOG2.CSV.");
        return;
    case CardOperation::Count:
        return;
    }
}

}  // namespace qorfuzz
