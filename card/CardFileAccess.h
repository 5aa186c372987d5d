#pragma once
// Requests to a panel's memory card over one command channel: the file commands
// (message 143) and, for panels without them, the framed file packets (message 128).
// Made for one user operation; failures return false and leave texts in GetErrorText(),
// while exchange failures leave their own text in the channel.

#include "card/DirData.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class CCommInterface;

class CCardFileAccess {
public:
    // Sub-commands of message 143.
    enum FileCommand : std::uint8_t {
        kFileRead = 0,
        kFileSeek = 2,
        kFileOpen = 3,
        kFileClose = 4,
        kFileListBegin = 6,
        kFileListNext = 7,
        kFileListEnd = 8,
        kFileDelete = 13,
        kFileRename = 14,
        kFileBackup = 16,
        kFileBackupAllCsv = 17,
        kFilePrepare = 21,
    };
    // Sub-commands of message 128 and the steps of a packet listing.
    enum FilePacket : std::uint8_t { kPacketList = 11, kPacketDelete = 14, kPacketRename = 15 };
    enum ListStep : std::uint8_t { kListBegin = 0, kListNext = 1, kListEnd = 2 };

    enum SeekOrigin : std::uint8_t { kSeekFromStart = 0, kSeekFromEnd = 1 };

    static constexpr std::uint8_t kFileCommandMessage = 143;
    static constexpr std::uint8_t kFilePacketMessage = 128;
    static constexpr std::size_t kMaxCommandPayload = 255;  // a 256-byte request less the sub-command
    static constexpr std::size_t kReplyCapacity = 255;      // status byte and at most 254 data bytes
    static constexpr std::size_t kMaxPacketPayload = 251;   // a 255-byte packet less header and checksum
    static constexpr std::uint8_t kPacketHeader0 = 0x71;
    static constexpr std::uint8_t kPacketHeader1 = 0x14;
    static constexpr std::uint8_t kFileInUse = 241;
    // No card holds more; a command listing that goes on beyond it is stopped (a packet
    // listing cannot, its count is 16-bit).
    static constexpr std::size_t kMaxListEntries = 65535;

    explicit CCardFileAccess(CCommInterface* pComm);

    // File command without reply data.
    bool SendFileCommand(std::uint8_t subCommand, std::span<const std::uint8_t> payload = {});
    // File command that copies up to out.size() reply data bytes into `out`, their count into
    // `outLen`. A read (0) answered with a non-zero status byte yields 0 bytes.
    bool SendFileCommand(std::uint8_t subCommand, std::span<const std::uint8_t> payload, std::span<std::uint8_t> out,
                         std::size_t& outLen);
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position);
    // Leaves the file open at its start on success; closes it again on any later failure.
    bool OpenFile(std::string_view name, bool requireNonEmpty, std::uint32_t& size);

    // Both append to `listing`; the caller empties it first. Entries parsed before a failure stay.
    bool ListFiles(CDirData& listing, std::string_view pattern);
    bool ListFilesByPacket(CDirData& listing, std::string_view pattern);
    // `pValue` receives the count of a listing begin or the last-entry flag of a next.
    bool SendFilePacket(std::span<const std::uint8_t> payload, std::uint16_t* pValue = nullptr,
                        DIR_DATA* pEntry = nullptr);
    // Sum of bytes[first..last] modulo 256; 0 when last is below first.
    static std::uint8_t PacketChecksum(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last);

    bool DeleteFile(std::string_view name);
    bool RenameFile(std::string_view oldName, std::string_view newName);
    bool BackupFile(std::string_view name);
    bool DeleteFileByPacket(std::string_view name);
    bool RenameFileByPacket(std::string_view oldName, std::string_view newName);
    // Each stops at the first name that fails; the names before it stay handled.
    bool DeleteFiles(std::span<const std::string> names);
    bool DeleteFilesByPacket(std::span<const std::string> names);
    bool BackupFiles(std::span<const std::string> names);

    void AppendError(std::string_view text);
    std::string GetErrorText() const { return m_strError; }
    CCommInterface* GetChannel() const { return m_pComm; }

    // Text of a card status code from a packet reply; empty for codes without one.
    static std::string_view GetCardStatusText(std::uint8_t code);
    static bool IsCardStatusError(std::uint8_t code);
    // Text of a result code of a packet delete (14) or rename (15).
    static std::string_view GetPacketResultText(std::uint8_t packet, std::uint8_t code);

private:
    // Checks that names fit `room` characters together and hold no NUL, appending the reason
    // when not; a refused request is never sent.
    bool NamesFit(std::initializer_list<std::string_view> names, std::size_t room);
    bool CommandExchange(std::uint8_t subCommand, std::span<const std::uint8_t> payload, std::span<std::uint8_t>* pOut,
                         std::size_t* pOutLen);
    bool ReadListEntries(CDirData& listing);
    bool SendNamePacket(std::uint8_t packet, std::initializer_list<std::string_view> names);

    CCommInterface* m_pComm;
    std::string m_strError;
};
