/*
 * Makes the temporary file that a fetch fills and later copies a finished file to its target. The
 * copy goes through a part file beside the target: the bytes are written, the stream is closed,
 * and only then is the part renamed over the target. Until that rename succeeds the target is
 * untouched, and each failure after the part was made ends in removing it.
 */
#include "transfer/LocalFiles.h"

#include "tftp/PartFile.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using FilePtr = PartFilePtr;

constexpr std::size_t kCopyBlock = 64 * 1024;

// An error of 0 becomes EIO, since strerror(0) would describe success in a failure message.
std::string SystemReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

// Copies the whole of `from` into `to`; false with the errno of the first failure.
bool CopyStream(std::FILE* from, std::FILE* to, int& error)
{
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), from);
        if (n > 0 && std::fwrite(block.data(), 1, n, to) != n) {
            error = errno;
            return false;
        }
        // A short read means end of file or an error, and only ferror tells which. A source of
        // exactly 64 KiB takes a second read, which returns 0 and ends the loop; an empty source
        // succeeds at once.
        if (n < block.size()) {
            if (std::ferror(from)) {
                error = errno;
                return false;
            }
            return true;
        }
    }
}

}  // namespace

PartFilePtr MakeTemporaryFile(std::filesystem::path& path)
{
    path.clear();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty()) return nullptr;
    std::string pattern = (folder / "tmpXXXXXX").string();
    // mkstemp replaces the X's inside `pattern`, so the string holds the real name only after this
    // call.
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        FilePtr file(::fdopen(fd, "w+b"));
        if (!file) {
            ::close(fd);
            ::unlink(pattern.c_str());
            return nullptr;
        }
        path = pattern;
        return file;
    }
    // Reached only when mkstemp failed. The "x" mode makes fopen fail on an existing name, so two
    // equal tick counts can't share a file.
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    path = folder / (std::to_string(ticks) + ".tmp");
    return FilePtr(std::fopen(path.c_str(), "w+bx"));
}

bool CopyFileIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error)
{
    FilePtr in(std::fopen(source.c_str(), "rb"));
    if (!in) {
        error = SystemReason(errno);
        return false;
    }
    return CopyFileIntoPlace(in.get(), target, error);
}

bool CopyFileIntoPlace(std::FILE* in, const std::filesystem::path& target, std::string& error)
{
    // Cleared so that a failing fseek that sets no errno is not reported with an older, unrelated
    // error.
    errno = 0;
    if (std::fseek(in, 0, SEEK_SET) != 0) {
        error = SystemReason(errno);
        return false;
    }
    int failure = 0;
    std::filesystem::path part;
    FilePtr out = CreatePartFileBeside(target, part, failure);
    if (!out) {
        error = SystemReason(failure);
        return false;
    }
    bool ok = CopyStream(in, out.get(), failure);
    // Closing writes out what the stream still holds: a full disk may only show here.
    errno = 0;
    // fclose stands first in the condition so the stream is closed even after a failed copy; `&&
    // ok` keeps the copy's earlier error from being overwritten. release() gives up ownership, so
    // the pointer won't close the stream again.
    if (std::fclose(out.release()) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(part, target, ec);
        if (!ec) return true;
        // The message is taken before the remove below reuses `ec`.
        error = ec.message();
    } else {
        error = SystemReason(failure);
    }
    std::filesystem::remove(part, ec);
    return false;
}
