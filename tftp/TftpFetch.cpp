#include "tftp/TftpFetch.h"

#include "tftp/PartFile.h"
#include "tftp/TftpClient.h"

#include <system_error>

bool FetchFileByTftp(std::string_view serverIp, std::string_view remoteName, const std::filesystem::path& local,
                     const TftpProgress& progress, std::string& error, IUdpSockets& sockets)
{
    error.clear();
    std::filesystem::path temporary;
    int failure = 0;
    if (!CreatePartFileBeside(local, temporary, failure)) {
        error = "Can't open file.";
        return false;
    }
    TFTP_RESULT result = TFTP_FAILED;
    {
        CTFTPClient client(sockets);
        result = client.Start(TftpDirection::Get, remoteName, temporary, serverIp);
        while (result == TFTP_IN_PROGRESS) {
            result = client.Step();
            if (progress) progress(client.GetBytesTransferred());
        }
        if (result != TFTP_DONE) error = client.GetErrorText();
    }
    std::error_code ec;
    if (result == TFTP_DONE) {
        std::filesystem::rename(temporary, local, ec);
        if (!ec) return true;
        error = "Can't move the fetched file to " + local.string() + ": " + ec.message();
    }
    std::filesystem::remove(temporary, ec);
    return false;
}
