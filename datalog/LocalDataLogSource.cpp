/*
 * Opening a file keeps its descriptor, device, inode and size once it has passed every check.
 * SeekFile compares these with the file's present state before it moves the position, and
 * ReadChunk reads on from that position. A change found by a seek sets m_bChanged, which makes
 * later seeks fail until OpenFile starts afresh. Failures leave their text in m_strError and
 * return false.
 */
#include "datalog/LocalDataLogSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2147483647, the largest position SeekFile can hand back in its signed 32-bit result.
constexpr std::uint64_t kLargestSize = std::numeric_limits<std::int32_t>::max();

}  // namespace

CLocalDataLogSource::~CLocalDataLogSource()
{
    CloseFile();
}

bool CLocalDataLogSource::Fail(std::string text)
{
    m_strError = std::move(text);
    return false;
}

bool CLocalDataLogSource::FailWithErrno(std::string_view what)
{
    return Fail(std::string(what) + m_strPath + ": " + std::strerror(errno));
}

bool CLocalDataLogSource::OpenFile(std::string_view name, std::uint32_t& size)
{
    CloseFile();
    size = 0;
    m_strPath = name;
    m_strError.clear();
    m_bChanged = false;
    // Not blocking: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FailWithErrno("");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The text is made before the close, which may overwrite errno.
        FailWithErrno("");
        ::close(fd);
        return false;
    }
    // The descriptor is still local here: m_fd is set only after the last check, so a refused file
    // leaves the source closed.
    const auto refuse = [&](std::string text) {
        ::close(fd);
        return Fail(std::move(text));
    };
    if (S_ISDIR(st.st_mode)) return refuse(m_strPath + " is a folder, not a file.");
    if (!S_ISREG(st.st_mode)) return refuse(m_strPath + " is not a regular file (a pipe, socket or device).");
    if (st.st_size == 0) return refuse(m_strPath + " is empty.");
    if (static_cast<std::uint64_t>(st.st_size) > kLargestSize)
        return refuse(m_strPath + " holds " + std::to_string(st.st_size) +
                      " bytes; the viewer reads data logs of less than 2 GiB.");
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_nPosition = 0;
    m_nLargestSize = static_cast<std::uint64_t>(st.st_size);
    size = static_cast<std::uint32_t>(st.st_size);
    return true;
}

bool CLocalDataLogSource::ReadChunk(std::span<std::uint8_t> out, std::size_t& n)
{
    n = 0;
    if (m_fd < 0) return Fail("The file is not open.");
    for (;;) {
        // Reads at m_nPosition without using the descriptor's own offset. A short read moves the
        // position by what came, and the end of the file is a success with n = 0.
        const ssize_t got = ::pread(m_fd, out.data(), out.size(), static_cast<off_t>(m_nPosition));
        if (got >= 0) {
            n = static_cast<std::size_t>(got);
            m_nPosition += n;
            return true;
        }
        if (errno != EINTR) return FailWithErrno("Unable to read ");
    }
}

// The size may only rise from one call to the next: a file opened at 5000 bytes and seen at 8000
// fails at 6000, although that is more than at the start. Outgrowing the limit fails too, but does
// not count as a change.
bool CLocalDataLogSource::CurrentSize(std::uint64_t& size)
{
    struct stat open {};
    struct stat named {};
    if (::fstat(m_fd, &open) != 0) return FailWithErrno("");
    // The name now leads to another file: what follows in it is not the log that was read.
    if (::stat(m_strPath.c_str(), &named) != 0 || named.st_dev != m_device || named.st_ino != m_inode) {
        m_bChanged = true;
        return Fail(m_strPath + " was replaced by another file, or removed, since it was opened.");
    }
    size = static_cast<std::uint64_t>(open.st_size);
    if (size < m_nLargestSize) {
        m_bChanged = true;
        return Fail(m_strPath + " is shorter than when it was read (" + std::to_string(size) + " bytes, not " +
                    std::to_string(m_nLargestSize) + "); it was cut or rewritten.");
    }
    if (size > kLargestSize)
        return Fail(m_strPath + " has grown to " + std::to_string(size) +
                    " bytes; the viewer reads data logs of less than 2 GiB.");
    m_nLargestSize = size;
    return true;
}

bool CLocalDataLogSource::SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position)
{
    if (m_fd < 0) return Fail("The file is not open.");
    // Sets no new text, so the reason already stored stays readable.
    if (m_bChanged) return false;
    std::uint64_t size = 0;
    if (!CurrentSize(size)) return false;
    const std::int64_t base = origin == kSeekFromEnd ? static_cast<std::int64_t>(size) : 0;
    // Added in 64 bits, so that a large offset cannot wrap: -100 from the end of 5000 bytes gives
    // 4900. A target past the end is accepted up to kLargestSize.
    const std::int64_t target = base + offset;
    if (origin > kSeekFromEnd || target < 0 || static_cast<std::uint64_t>(target) > kLargestSize)
        return Fail("Unable to move to byte " + std::to_string(target) + " of " + m_strPath + ".");
    m_nPosition = static_cast<std::uint64_t>(target);
    position = static_cast<std::int32_t>(target);
    return true;
}

void CLocalDataLogSource::CloseFile()
{
    if (m_fd >= 0) ::close(m_fd);
    // Makes a second call harmless, as when the destructor follows an explicit close.
    m_fd = -1;
}
