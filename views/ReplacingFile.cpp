#include "views/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Writes reach the disk in large pieces; the caller's own buffering decides the rest.
constexpr std::size_t kStreamBuffer = 256 * 1024;
// Links followed before giving up, as the system itself does.
constexpr int kMaxLinks = 40;

// The file that `path` leads to through any symbolic links, which need not exist yet; false
// with the errno for a chain of links too long or a link that cannot be read.
bool ResolveLinks(std::filesystem::path& path, int& error)
{
    std::error_code ec;
    for (int links = 0; std::filesystem::is_symlink(path, ec); ++links) {
        if (links == kMaxLinks) {
            error = ELOOP;
            return false;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return true;
}

}  // namespace

CReplacingFile::~CReplacingFile()
{
    Discard();
}

void CReplacingFile::Fail(int error)
{
    if (m_strError.empty()) m_strError = std::strerror(error != 0 ? error : EIO);
}

void CReplacingFile::Discard()
{
    if (m_part.empty()) return;
    m_pFile.reset();
    std::error_code ec;
    std::filesystem::remove(m_part, ec);
    m_part.clear();
}

bool CReplacingFile::Create(const std::filesystem::path& target)
{
    Discard();
    m_strError.clear();
    m_target = target;
    m_perms.reset();
    int error = 0;
    if (!ResolveLinks(m_target, error)) {
        Fail(error);
        return false;
    }
    std::error_code ec;
    const std::filesystem::file_status replaced = std::filesystem::status(m_target, ec);
    if (std::filesystem::is_regular_file(replaced)) m_perms = replaced.permissions() & std::filesystem::perms::all;
    m_pFile = CreatePartFileBeside(m_target, m_part, error);
    if (!m_pFile) {
        m_part.clear();
        Fail(error);
        return false;
    }
    std::setvbuf(m_pFile.get(), nullptr, _IOFBF, kStreamBuffer);
    return true;
}

bool CReplacingFile::Write(std::string_view bytes)
{
    if (!m_pFile || !m_strError.empty()) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile.get()) != bytes.size()) {
        Fail(errno);
        return false;
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (!m_pFile || !m_strError.empty()) {
        Discard();
        return false;
    }
    // A full disk may only show when the buffer goes out, or when the file system allocates
    // what it has promised (at sync or close).
    errno = 0;
    bool ok = std::fflush(m_pFile.get()) == 0;
#if defined(_WIN32)
    ok = ok && ::_commit(::_fileno(m_pFile.get())) == 0;
#else
    ok = ok && ::fsync(::fileno(m_pFile.get())) == 0;
#endif
    if (!ok) Fail(errno);
    errno = 0;
    if (std::fclose(m_pFile.release()) != 0 && ok) {
        Fail(errno);
        ok = false;
    }
    if (ok) {
        std::error_code ec;
        if (m_perms) std::filesystem::permissions(m_part, *m_perms, ec);
        if (!ec) std::filesystem::rename(m_part, m_target, ec);
        if (!ec) {
            m_part.clear();
            return true;
        }
        m_strError = ec.message();
    }
    Discard();
    return false;
}
