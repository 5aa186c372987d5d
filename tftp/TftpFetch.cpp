/*
 * Runs a whole TFTP get into a part file, then renames that over the target. The client writes
 * through a stream this function owns, so the order is fixed: finish the transfer, check the name,
 * close, rename. A failure once the part file exists leads to an attempt to remove it.
 */
#include "tftp/TftpFetch.h"

#include "tftp/PartFile.h"
#include "tftp/TftpClient.h"

#include <system_error>
#include <vector>

namespace {

// Large enough that the part file sees one system call per many blocks.
constexpr std::size_t kFileBuffer = 64 * 1024;

}  // namespace

bool FetchFileByTftp(std::string_view serverIp, std::string_view remoteName, const std::filesystem::path& local,
                     const TftpProgress& progress, std::string& error, IUdpSockets& sockets)
{
    error.clear();
    std::filesystem::path temporary;
    int failure = 0;
    std::vector<char> buffer(kFileBuffer);  // outlives the stream that uses it
    PartFilePtr part = CreatePartFileBeside(local, temporary, failure);
    if (!part) {
        error = "Can't open file.";
        return false;
    }
    std::setvbuf(part.get(), buffer.data(), _IOFBF, buffer.size());
    TFTP_RESULT result = TFTP_FAILED;
    {
        CTFTPClient client(sockets);
        result = client.StartGet(remoteName, part.get(), serverIp);
        while (result == TFTP_IN_PROGRESS) {
            result = client.Step();
            // The callback also runs after the final step or a failed one, but its false counts
            // only while the transfer is still in progress: a finished fetch is not undone.
            if (progress && !progress(client.GetBytesTransferred()) && result == TFTP_IN_PROGRESS) break;
        }
        // The client's error text is a view into its own buffer, so it is copied before the client
        // goes out of scope.
        if (result == TFTP_IN_PROGRESS) error = kTftpFetchStopped;
        else if (result != TFTP_DONE) error = client.GetErrorText();
    }
    // Checked before closing, since the comparison needs the open descriptor.
    const bool replaced = result == TFTP_DONE && !IsStillNamedBy(part.get(), temporary);
    // Closing writes out what the stream still holds: a full disk may only show here.
    const bool closed = std::fclose(part.release()) == 0;
    std::error_code ec;
    if (replaced) {
        error = "The temporary file " + temporary.string() + " was replaced while it was written.";
    } else if (result == TFTP_DONE && !closed) {
        error = "File write error";
    } else if (result == TFTP_DONE) {
        std::filesystem::rename(temporary, local, ec);
        if (!ec) return true;
        error = "Can't move the fetched file to " + local.string() + ": " + ec.message();
    }
    std::filesystem::remove(temporary, ec);
    return false;
}
