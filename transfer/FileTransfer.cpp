/*
 * Runs a copy or move of the selected entries to local folders, one file after another on a single
 * command channel. CopySelectedFiles works out each target path, settles clashes and hands over to
 * FetchRemoteFile, which fills a temporary file by card reads or TFTP and then puts it in place.
 * The members hold the state of one run: the status that RequestCancel sets from a host callback,
 * the remembered conflict answer, and the lists of names copied and paths written. A move deletes
 * from that list of names once the copy run has returned true.
 */
#include "transfer/FileTransfer.h"

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "tftp/TftpClient.h"
#include "transfer/AutoFolder.h"
#include "transfer/LocalTarget.h"
#include "transfer/LocalFiles.h"
#include "transfer/RemoteName.h"
#include "transfer/TransferTexts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Large enough that the temporary file sees one system call per many card reads.
constexpr std::size_t kLocalBuffer = 64 * 1024;

// The listing's size text read as a decimal integer (leading digits; "<DIR>" reads as 0).
std::int64_t SizeFromText(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The link itself is looked at, not what it points to, so a dangling link at the target also
// raises the conflict question.
bool ExistsAt(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The result refers into the request or to the process-wide block; m_pIdentity keeps its address,
// so the request must live until the run ends.
const DEVICE_INFO& IdentityOf(const TRANSFER_REQUEST& request)
{
    return request.identity ? *request.identity : GetDeviceInfo();
}

std::unique_ptr<CCommInterface> DefaultChannel(const std::string& ipText, std::int32_t port)
{
    return std::make_unique<CCommInterface>(ipText, port);
}

}  // namespace

CFileTransfer::CFileTransfer(ITransferHost& host, ChannelFactory makeChannel, IUdpSockets& sockets)
    : m_host(host), m_makeChannel(makeChannel ? std::move(makeChannel) : DefaultChannel), m_sockets(sockets)
{
}

bool CFileTransfer::TransferSelectedFiles(const TRANSFER_REQUEST& request)
{
    const int nSelected = static_cast<int>(request.selected.size());
    m_host.SetTransferMode(true, nSelected, m_nTransferStatus);
    // The status is cleared after the host has entered transfer mode, so a cancel counts from here
    // on. It is cleared again after the closing SetTransferMode, which still has to receive how
    // the run ended.
    m_nTransferStatus = TRANSFER_OK;
    const bool ok = CopySelectedFiles(request, request.rootFolder);
    // Runs after a failed or cancelled run too, since the files finished before the stop stay on
    // the disk.
    if (!m_writtenFiles.empty()) m_host.ShowLocalFiles(m_writtenFiles);
    m_host.SetTransferMode(false, nSelected, m_nTransferStatus);
    m_nTransferStatus = TRANSFER_OK;
    return ok;
}

bool CFileTransfer::MoveSelectedFiles(const TRANSFER_REQUEST& request)
{
    if (!TransferSelectedFiles(request)) {
        m_host.ShowMessage(std::string(transfer_text::kMoveCopyFailed), MessageIcon::Error);
        return false;
    }
    // Skipped files never enter m_copiedNames, so they stay on the panel even though the run
    // counts as a success.
    return DeleteCopiedFiles(request);
}

bool CFileTransfer::DeleteCopiedFiles(const TRANSFER_REQUEST& request)
{
    m_host.BeginRemoteDelete();
    bool ok = true;
    {
        const std::unique_ptr<CCommInterface> comm = m_makeChannel(request.strIpText, request.nPort);
        CCardFileAccess card(comm.get());
        ok = UsesFileCommands(IdentityOf(request)) ? card.DeleteFiles(m_copiedNames)
                                                   : card.DeleteFilesByPacket(m_copiedNames);
        if (!ok) ShowCardError(*comm, card.GetErrorText());
    }
    m_host.EndRemoteDelete(ok);
    return ok;
}

bool CFileTransfer::CopySelectedFiles(const TRANSFER_REQUEST& request, const fs::path& root)
{
    // The lists are emptied before the first return, so a run that stops at once does not leave
    // the names of an earlier run behind. The conflict answer is reset as well: it holds within
    // one run.
    m_copiedNames.clear();
    m_writtenFiles.clear();
    m_bApplyToNext = false;
    m_nAction = ACTION_SKIP;
    if (request.strIpText.empty()) return false;
    m_strIpText = request.strIpText;
    m_pIdentity = &IdentityOf(request);
    const std::unique_ptr<CCommInterface> comm = m_makeChannel(request.strIpText, request.nPort);

    // A second file never replaces one this run has written.
    const auto writtenHere = [this](const fs::path& path) {
        return std::any_of(m_writtenFiles.begin(), m_writtenFiles.end(), [&path](const fs::path& written) {
            // Paths are compared as normalized text without asking the disk, so "a/./b" and "a/b"
            // count as the same file.
            return written.lexically_normal() == path.lexically_normal();
        });
    };
    const int n = static_cast<int>(request.selected.size());
    for (int i = 0; i < n; ++i) {
        const DIR_DATA entry = request.listing.GetAt(request.selected[static_cast<std::size_t>(i)]);
        if (entry.IsDirectory()) continue;
        const std::string& name = entry.m_strName;
        fs::path folder = root;
        const std::int64_t size = SizeFromText(entry.m_strSize);

        m_host.SetFilesText(transfer_text::FilesCountText(i + 1, n));
        // The step for an entry is made on reaching a later one, and the last step follows the
        // loop. Three files give a step before the second, one before the third and one at the
        // end.
        if (i > 0) m_host.StepOverallBar();

        // Only a plain name may become a path under the target folder.
        if (!IsPlainFileName(name)) return FailCopy(name);

        std::string error;
        if (!BuildAutoFolder(name, request.bAutoCreateLocalFolder, folder, error)) {
            if (!m_host.AskYesNo(transfer_text::RootFolderQuestion(error, name, root))) {
                // The user stopped the run: its status must not read as a success.
                m_nTransferStatus = TRANSFER_CANCELLED;
                return false;
            }
            // Yes to the question means the file goes into the root folder instead, whatever the
            // failed call left in `folder`.
            folder = root;
        }

        fs::path target = folder / name;
        // += appends to the last part of the path without a separator: LOG1 becomes LOG1.CSV.
        if (request.bAutoAddCSVExt && !entry.IsCsvFile()) target += ".CSV";

        m_host.SetCurrentFileText(transfer_text::CurrentFileText(name));

        // Must come before the conflict check, or a remembered Overwrite could replace a file of
        // this same run. An entry LOG1 that gains the extension and an entry LOG1.CSV, for
        // example, meet at one path. The substitute name still passes through the check below.
        if (writtenHere(target)) {
            const fs::path own = NameOfItsOwn(target, writtenHere);
            if (own.empty()) return FailCopy(name);
            m_host.ShowMessage(transfer_text::SameTargetText(name, target, own), MessageIcon::None);
            target = own;
        }
        if (ExistsAt(target)) {
            const Conflict conflict = ResolveConflict(entry, folder, target);
            if (conflict == Conflict::Skip) continue;
            if (conflict == Conflict::Refuse) return FailCopy(name);
        }

        m_host.FileFetchStarted(name, size);
        m_host.ShowWaitCursor(true);
        // The host's started and ended calls, and the two cursor calls, enclose the fetch without
        // a return between them, so they stay paired when it fails.
        const bool fetched = FetchRemoteFile(name, target, size, *comm);
        m_host.ShowWaitCursor(false);
        m_host.FileFetchEnded(fetched);
        if (!fetched) {
            // FetchRemoteFile returns false for a cancel and for a failure alike; the status tells
            // them apart. FailCopy would overwrite the cancelled status with failed.
            if (m_nTransferStatus == TRANSFER_CANCELLED) {
                m_host.ShowMessage(transfer_text::CopyCancelledText(name), MessageIcon::Error);
                return false;
            }
            return FailCopy(name);
        }
        // Recorded once the file is in place at its target. A move deletes by this list, so adding
        // a name any earlier could delete a file that was not saved.
        m_copiedNames.push_back(name);
        m_writtenFiles.push_back(target);
    }
    m_host.StepOverallBar();
    m_host.SelectLocalFolder(root);
    return true;
}

// Returns false so that callers can end the run with `return FailCopy(name)`; the files after this
// one are not tried.
bool CFileTransfer::FailCopy(std::string_view name)
{
    m_nTransferStatus = TRANSFER_FAILED;
    m_host.ShowMessage(transfer_text::CopyFailedText(name), MessageIcon::Error);
    return false;
}

CFileTransfer::Conflict CFileTransfer::ResolveConflict(const DIR_DATA& entry, const fs::path& folder, fs::path& target)
{
    // Rename is not repeated unasked, as a new name fits one file. The dialog opens again instead,
    // with Rename and the flag already set.
    if (m_bApplyToNext && m_nAction != ACTION_RENAME)
        return m_nAction == ACTION_OVERWRITE ? Conflict::Fetch : Conflict::Skip;

    // The dialog works on this local copy. When it closes without OK the file is skipped, and
    // clicks made in it do not reach the run's remembered answer.
    DUPLICATE_FILE_DATA dialog;
    dialog.m_strFileName = entry.m_strName;
    dialog.m_strSize = entry.m_strSize;
    dialog.m_strFolder = folder;
    dialog.m_strTarget = target;
    dialog.m_nAction = m_nAction;
    dialog.m_bApplyToNext = m_bApplyToNext;
    if (!m_host.ShowDuplicateFileDialog(dialog)) return Conflict::Skip;

    m_nAction = dialog.m_nAction;
    m_bApplyToNext = dialog.m_bApplyToNext;
    switch (dialog.m_nAction) {
    case ACTION_OVERWRITE:
        return Conflict::Fetch;
    case ACTION_RENAME:
        // The new name is used as typed (no CSV extension added), but it must stay a plain name.
        if (!IsPlainFileName(dialog.m_strFileName)) return Conflict::Refuse;
        target = folder / dialog.m_strFileName;
        return Conflict::Fetch;
    default:
        return Conflict::Skip;
    }
}

// Returns true only when the whole file has been put in place at `target`. Until then the bytes go
// to a temporary file, so a failed or cancelled fetch leaves the target as it was.
bool CFileTransfer::FetchRemoteFile(std::string_view name, const fs::path& target, std::int64_t size,
                                    CCommInterface& comm)
{
    if (!IsPlainFileName(name)) return false;
    fs::path temporary;
    std::vector<char> buffer(kLocalBuffer);  // outlives the stream that uses it
    PartFilePtr file = MakeTemporaryFile(temporary);
    // A null stream with a path set goes on: the card-read fetch reports it to the user after
    // closing the remote file.
    if (temporary.empty()) return false;
    // setvbuf has to come before any other operation on the stream.
    if (file) std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
    if (file && !RoomFor(name, size, target, temporary)) {
        // The stream is closed before the removal, because Windows does not normally remove a file
        // that is still open.
        file.reset();
        std::error_code ec;
        fs::remove(temporary, ec);
        return false;
    }

    const bool fetched = HasFileAccessCommands(*m_pIdentity) ? FetchByCardReads(name, file.get(), size, comm)
                                                             : FetchByTFTP(name, file.get(), size);
    bool result = false;
    // Both fetches can return true after a cancel, with only part of the file received. The status
    // test keeps such a part from being put in place.
    if (m_nTransferStatus == TRANSFER_OK && fetched) {
        std::string reason;
        // Reads from the still open stream, so the temporary file is closed and removed after this
        // call.
        result = CopyFileIntoPlace(file.get(), target, reason);
        if (!result) m_host.ShowMessage(transfer_text::LocalWriteFailedText(target, reason), MessageIcon::Error);
    }
    if (file) {
        file.reset();
        std::error_code ec;
        fs::remove(temporary, ec);
    }
    return result;
}

// Drives the client one step at a time, so that the size limit, the progress and a cancel are
// looked at between steps. The cancel comes in through ShowTransferProgress, and the loop
// condition sees it before the next step.
bool CFileTransfer::FetchByTFTP(std::string_view name, std::FILE* temporary, std::int64_t size)
{
    TFTP_RESULT result = TFTP_FAILED;
    {
        CTFTPClient client(m_sockets);
        result = client.StartGet(name, temporary, m_strIpText);
        while (result == TFTP_IN_PROGRESS && m_nTransferStatus == TRANSFER_OK) {
            result = client.Step();
            // With 1,000 bytes listed the limit is 1,000 + 16,777,216 = 16,778,216 bytes; with 20
            // MiB listed it is 40 MiB, as the larger of the allowance and the listed size is
            // added.
            if (static_cast<std::int64_t>(client.GetBytesTransferred()) > MostBytesFor(size)) {
                m_host.ShowMessage(transfer_text::GrewTooMuchText(name, size, client.GetBytesTransferred()),
                                   MessageIcon::Error);
                return false;
            }
            m_host.ShowTransferProgress(client.GetBytesTransferred(), size);
        }
        if (result == TFTP_FAILED)
            m_host.ShowMessage(transfer_text::TftpFailedText(client.GetErrorText(), name), MessageIcon::Error);
    }
    // A cancel leaves the result in progress: FetchRemoteFile turns it into a failure.
    return result != TFTP_FAILED;
}

// Opens the remote file, reads it block by block up to the length given by the open, and closes
// it. `size` from the listing serves the growth limit and the progress display; `length` decides
// when the file is complete.
bool CFileTransfer::FetchByCardReads(std::string_view name, std::FILE* temporary, std::int64_t size,
                                     CCommInterface& comm)
{
    CCardFileAccess card(&comm);
    std::uint32_t length = 0;
    if (!card.OpenFile(name, true, length)) {
        ShowCardError(comm, transfer_text::UnableToOpenText(name));
        return false;
    }
    // From here on a local failure also closes the remote file, so that the panel does not
    // keep it in use; after a failed exchange a close would only wait for another time-out.
    if (std::int64_t{length} > MostBytesFor(size)) {
        card.SendFileCommand(CCardFileAccess::kFileClose);
        m_host.ShowMessage(transfer_text::GrewTooMuchText(name, size, length), MessageIcon::Error);
        return false;
    }
    if (!temporary) {
        card.SendFileCommand(CCardFileAccess::kFileClose);
        m_host.ShowMessage(std::string(transfer_text::kCantOpenLocalFile), MessageIcon::Error);
        return false;
    }
    std::int64_t received = 0;
    std::array<std::uint8_t, CCardFileAccess::kReplyCapacity> chunk{};
    for (;;) {
        std::size_t n = 0;
        const bool read = card.SendFileCommand(CCardFileAccess::kFileRead, {}, chunk, n);
        // A read that succeeds without bytes is a failure too: `received` would not grow and the
        // loop could go on without end. The close is sent only if the exchange itself worked.
        if (!read || n == 0) {
            if (read) card.SendFileCommand(CCardFileAccess::kFileClose);
            ShowCardError(comm, transfer_text::UnableToReadText(name));
            return false;
        }
        // The file is as long as the open reported: a read that brings more adds nothing.
        n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), std::int64_t{length} - received));
        if (std::fwrite(chunk.data(), 1, n, temporary) != n) {
            card.SendFileCommand(CCardFileAccess::kFileClose);
            m_host.ShowMessage(std::string(transfer_text::kFwriteError), MessageIcon::Error);
            return false;
        }
        received += static_cast<std::int64_t>(n);
        m_host.ShowTransferProgress(received, size);
        // A cancel leaves the loop the same way as a complete file, so the remote file is still
        // flushed and closed below; FetchRemoteFile then drops what was received.
        if (m_nTransferStatus != TRANSFER_OK || received >= std::int64_t{length}) break;
    }
    // Flushing writes out what the stream still holds: a full temporary folder may only show here.
    const bool flushed = std::fflush(temporary) == 0 && std::ferror(temporary) == 0;
    // The close's answer comes after any second answer to the last read, so that one made up
    // by the panel shows now; anything else it sent unasked shows in the check after it.
    const bool closed = card.SendFileCommand(CCardFileAccess::kFileClose) && comm.CheckNothingUnasked();
    if (!flushed) {
        m_host.ShowMessage(std::string(transfer_text::kFwriteError), MessageIcon::Error);
        return false;
    }
    // After a cancel a failed close is not reported, as the received part is thrown away anyway.
    if (!closed && m_nTransferStatus == TRANSFER_OK) {
        ShowCardError(comm, transfer_text::UnableToReadText(name));
        return false;
    }
    return true;
}

// Each folder must have the listed size plus the margin available: a 10 MiB file needs 74 MiB. The
// first folder that falls short is reported and ends the check.
bool CFileTransfer::RoomFor(std::string_view name, std::int64_t size, const fs::path& target, const fs::path& temporary)
{
    for (const fs::path& folder : {temporary.parent_path(), target.parent_path()}) {
        std::error_code ec;
        const fs::space_info space = fs::space(folder, ec);
        // A folder whose space cannot be read does not stop the copy; a write that fails later is
        // reported there.
        if (ec) continue;
        // A negative size is raised to 0 first, as the cast to unsigned would turn it into a huge
        // number.
        if (space.available < static_cast<std::uintmax_t>(std::max<std::int64_t>(size, 0)) + kRoomMargin) {
            m_host.ShowMessage(transfer_text::NoRoomText(name, size, folder, space.available, kRoomMargin),
                               MessageIcon::Error);
            return false;
        }
    }
    return true;
}

// Joins the channel's own error text with the caller's message, so `comm` must be the channel on
// which the command failed.
void CFileTransfer::ShowCardError(const CCommInterface& comm, std::string_view message)
{
    m_host.ShowMessage(transfer_text::CardErrorReport(comm.GetErrorText(), message), MessageIcon::Error);
}
