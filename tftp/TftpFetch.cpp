#include "tftp/TftpFetch.h"

#include "tftp/TftpClient.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace {

// Reserves a new, empty file next to `target`; empty path when none could be made.
std::filesystem::path MakeTemporaryBeside(const std::filesystem::path& target)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 32; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
        std::filesystem::path candidate = target;
        candidate.replace_filename("." + target.filename().string() + suffix);
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
            std::fclose(f);
            return candidate;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace

bool FetchFileByTftp(std::string_view serverIp, std::string_view remoteName, const std::filesystem::path& local,
                     const TftpProgress& progress, std::string& error, IUdpSockets& sockets)
{
    error.clear();
    const std::filesystem::path temporary = MakeTemporaryBeside(local);
    if (temporary.empty()) {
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
