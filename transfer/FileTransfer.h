#pragma once
// Copy and Move of a panel's files to this computer: one run over the selected entries of a
// listing, each file fetched into a temporary file (by card reads or by TFTP, as the panel
// allows) and then put in place at its target. Runs on the caller's thread; the host shows
// the progress and answers the questions, and a cancel request (RequestCancel, made from the
// host's progress callback) ends the run after the current block.

#include "card/DirData.h"
#include "link/DeviceInfo.h"
#include "transfer/DuplicateFile.h"
#include "transfer/TransferHost.h"
#include "transfer/TransferProgress.h"
#include "tftp/UdpSockets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCommInterface;

struct TRANSFER_REQUEST {
    std::string strIpText;  // the connected panel; empty when none is connected
    std::int32_t nPort = 10001;
    CDirData listing;
    std::vector<int> selected;  // indexes into the listing, in list order
    std::filesystem::path rootFolder;
    bool bAutoCreateLocalFolder = false;
    bool bAutoAddCSVExt = false;
    // The panel's identity answer, which picks the fetch path and the delete requests. Empty:
    // the process-wide block of the panel identified last, as after connecting in the window.
    std::optional<DEVICE_INFO> identity;
};

class CFileTransfer {
public:
    // A log grows by at most this much, or by its own size, between its listing and its copy;
    // a file that the panel gives as longer was not what was listed.
    static constexpr std::int64_t kGrowthAllowance = 16 * 1024 * 1024;
    // Left free on the folders a copy writes to.
    static constexpr std::uintmax_t kRoomMargin = 64 * 1024 * 1024;
    static std::int64_t MostBytesFor(std::int64_t listed) { return listed + std::max(listed, kGrowthAllowance); }

    // Makes the command channel of a run or of Move's delete.
    using ChannelFactory = std::function<std::unique_ptr<CCommInterface>(const std::string& ipText, std::int32_t port)>;

    // The capability queries (HasFileAccessCommands, UsesFileCommands) answer for the
    // request's identity, or else for the panel identified last. `sockets` carries the TFTP path.
    explicit CFileTransfer(ITransferHost& host, ChannelFactory makeChannel = {},
                           IUdpSockets& sockets = SystemUdpSockets());

    // One run over the selection into request.rootFolder, between transfer mode on and off.
    // True when every selected file was copied or skipped.
    bool TransferSelectedFiles(const TRANSFER_REQUEST& request);
    // The run, then the delete on the panel of exactly the files it copied; after a failed or
    // cancelled run nothing is deleted.
    bool MoveSelectedFiles(const TRANSFER_REQUEST& request);

    // The user confirmed Cancel Transfer: the running fetch stops after its current block.
    void RequestCancel() { m_nTransferStatus = TRANSFER_CANCELLED; }
    int GetTransferStatus() const { return m_nTransferStatus; }
    // The remote names the last run copied, in the order it copied them.
    const std::vector<std::string>& GetCopiedNames() const { return m_copiedNames; }

private:
    enum class Conflict { Fetch, Skip, Refuse };

    bool CopySelectedFiles(const TRANSFER_REQUEST& request, const std::filesystem::path& root);
    Conflict ResolveConflict(const DIR_DATA& entry, const std::filesystem::path& folder,
                             std::filesystem::path& target);
    bool FetchRemoteFile(std::string_view name, const std::filesystem::path& target, std::int64_t size,
                         CCommInterface& comm);
    // Both fill the run's temporary file through its stream (null when it could not be made).
    bool FetchByTFTP(std::string_view name, std::FILE* temporary, std::int64_t size);
    bool FetchByCardReads(std::string_view name, std::FILE* temporary, std::int64_t size, CCommInterface& comm);
    bool FailCopy(std::string_view name);
    // Whether the temporary folder and the target's folder have room for `size` bytes and the
    // margin; says which has not.
    bool RoomFor(std::string_view name, std::int64_t size, const std::filesystem::path& target,
                 const std::filesystem::path& temporary);
    bool DeleteCopiedFiles(const TRANSFER_REQUEST& request);
    void ShowCardError(const CCommInterface& comm, std::string_view message);

    ITransferHost& m_host;
    ChannelFactory m_makeChannel;
    IUdpSockets& m_sockets;
    int m_nTransferStatus = TRANSFER_OK;
    std::string m_strIpText;  // the panel of the running run, for TFTP
    const DEVICE_INFO* m_pIdentity = nullptr;  // the identity of the running run
    // The run's conflict memory.
    bool m_bApplyToNext = false;
    int m_nAction = ACTION_SKIP;
    std::vector<std::string> m_copiedNames;
    std::vector<std::filesystem::path> m_writtenFiles;  // where the run put them
};
