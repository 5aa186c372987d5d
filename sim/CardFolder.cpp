/*
 * Carries out the file requests made against a card folder: listing, reading, deleting, renaming
 * and backing up. A requested name is checked as a single path component, resolved to the spelling
 * found on disk, and then tested for being a regular file before anything touches it. Opening a
 * file counts its disk spelling in m_inUse and hands out a reader; destroying the reader lowers
 * that count, and Delete and Rename refuse a name while it is counted. Reads and seeks work on the
 * reader's own buffer and position without taking the card's lock.
 */
#include "sim/CardFolder.h"

#include "sim/NamePattern.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qorsim {

namespace {

enum class Kind { Missing, File, Folder, Other };

Kind KindOf(const fs::path& path, struct stat* info = nullptr)
{
    struct stat st {};
    // lstat describes a symbolic link itself instead of its target, so a link ends up as Other
    // even when it points to a regular file.
    if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
    if (info) *info = st;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    return Kind::Other;  // symbolic links and devices are not part of the card
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is undefined for negative values, which a plain char above 127 may have,
               // hence the casts.
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool IsCsvName(std::string_view name)
{
    // A bare ".csv" does not count; at least one character must precede the extension, as in
    // "a.csv".
    if (name.size() <= 4) return false;
    return SameName(name.substr(name.size() - 4), ".csv");
}

std::vector<std::string> Names(const fs::path& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory iteration has no defined order. Sorting also makes the caseless match in Resolve
    // repeatable when several names differ only in case.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

OpenCardFile::OpenCardFile(CardFolder& card, std::string name, int fd) : m_card(card), m_name(std::move(name)), m_fd(fd) {}

OpenCardFile::~OpenCardFile()
{
    ::close(m_fd);
    // The name is released only after the descriptor is closed. Release takes the card's mutex, so
    // a reader must not be destroyed by a thread already holding it, and the card must outlive its
    // readers.
    m_card.Release(m_name);
}

std::optional<std::size_t> OpenCardFile::Read(std::span<std::uint8_t> out)
{
    const auto bufferEnd = m_bufferStart + static_cast<std::int64_t>(m_buffer.size());
    // The buffer starts empty, so the first read always misses. A read never spans two fills: at
    // position 65000 of a buffer filled from 0 with 65536 bytes, a request for 1000 returns 536
    // and the next call refills.
    if (m_position < m_bufferStart || m_position >= bufferEnd) {
        // Refilled at every miss, so bytes a panel appends after the end show up on the next read.
        m_buffer.resize(kBufferSize);
        ssize_t n = 0;
        do {
            n = ::pread(m_fd, m_buffer.data(), m_buffer.size(), m_position);
        } while (n < 0 && errno == EINTR);
        // A failed read leaves the buffer empty and m_position unchanged, so the next call tries
        // the same place again.
        m_buffer.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        m_bufferStart = m_position;
        if (n < 0) return std::nullopt;
    }
    const auto offset = static_cast<std::size_t>(m_position - m_bufferStart);
    const std::size_t n = std::min(out.size(), m_buffer.size() - offset);
    std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::optional<std::int64_t> OpenCardFile::Seek(std::int32_t offset, std::uint8_t origin)
{
    std::int64_t base = 0;
    if (origin == 1) {
        struct stat st {};
        // The size is asked for on each seek, so the end is that of the file as it is now,
        // including appended bytes.
        if (::fstat(m_fd, &st) != 0) return std::nullopt;
        base = st.st_size;
    } else if (origin != 0) {
        return std::nullopt;
    }
    // The sum is 64-bit, so a 32-bit offset cannot overflow it. With 1000 bytes, origin 1 and
    // offset -100 give 900. A position past the end is accepted, and Read then returns 0 bytes.
    const std::int64_t position = base + offset;
    if (position < 0) return std::nullopt;
    m_position = position;
    return position;
}

CardFolder::CardFolder(const fs::path& root) : m_root(fs::weakly_canonical(root)) {}

bool CardFolder::IsSafeName(std::string_view name)
{
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would
    // stop before it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> CardFolder::Resolve(std::string_view name) const
{
    // The exact spelling wins, so "a.csv" and "A.CSV" can both be reached if the folder holds
    // both. Any kind of entry matches here, which is why callers check for a regular file
    // themselves.
    if (KindOf(m_root / std::string(name)) != Kind::Missing) return std::string(name);
    for (const std::string& candidate : Names(m_root))
        if (SameName(candidate, name)) return candidate;
    return std::nullopt;
}

std::vector<CardEntry> CardFolder::List(std::string_view pattern)
{
    std::lock_guard lock(m_mutex);
    std::vector<CardEntry> entries;
    for (const std::string& name : Names(m_root)) {
        if (!MatchesPattern(pattern, name)) continue;
        struct stat st {};
        const Kind kind = KindOf(m_root / name, &st);
        if (kind != Kind::File && kind != Kind::Folder) continue;
        CardEntry e;
        e.name = name;
        e.isFolder = kind == Kind::Folder;
        e.size = e.isFolder ? 0 : static_cast<std::uint32_t>(st.st_size);
        std::tm local{};
        const std::time_t mtime = st.st_mtime;
        if (::localtime_r(&mtime, &local)) {
            e.year = local.tm_year + 1900;
            e.month = local.tm_mon + 1;
            e.day = local.tm_mday;
            e.hour = local.tm_hour;
            e.minute = local.tm_min;
            // tm_sec can be 60 for a leap second; it is reported as 59.
            e.second = std::min(local.tm_sec, 59);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

CardResult CardFolder::Delete(std::string_view name)
{
    if (!IsSafeName(name)) return CardResult::BadName;
    std::lock_guard lock(m_mutex);
    const auto real = Resolve(name);
    if (!real) return CardResult::NotFound;
    const Kind kind = KindOf(m_root / *real);
    if (kind != Kind::File) return kind == Kind::Missing ? CardResult::NotFound : CardResult::NotAFile;
    // m_inUse is keyed by the disk spelling, so the lookup needs the resolved name and not the one
    // requested.
    if (IsInUse(*real)) return CardResult::InUse;
    std::error_code ec;
    return fs::remove(m_root / *real, ec) ? CardResult::Ok : CardResult::Failed;
}

CardResult CardFolder::Rename(std::string_view oldName, std::string_view newName)
{
    if (!IsSafeName(oldName)) return CardResult::BadName;
    if (!IsSafeName(newName)) return CardResult::BadNewName;
    std::lock_guard lock(m_mutex);
    const auto real = Resolve(oldName);
    if (!real) return CardResult::NotFound;
    if (KindOf(m_root / *real) != Kind::File) return CardResult::NotAFile;
    // Names on the card are unique without regard to case; only the file itself may hold the new name.
    const auto taken = Resolve(newName);
    // Changing only the case is allowed: for "log.csv" to "LOG.CSV", with no entry spelled exactly
    // that way, Resolve returns "log.csv", which equals *real.
    if (taken && *taken != *real) return CardResult::Exists;
    if (IsInUse(*real)) return CardResult::InUse;
    std::error_code ec;
    fs::rename(m_root / *real, m_root / std::string(newName), ec);
    return ec ? CardResult::Failed : CardResult::Ok;
}

CardResult CardFolder::CopyToBackup(const std::string& name)
{
    // Callers hold m_mutex, which m_tempCounter relies on, and pass a name already resolved to a
    // regular file.
    const fs::path folder = m_root / kBackupFolder;
    const Kind kind = KindOf(folder);
    std::error_code ec;
    if (kind == Kind::Missing) fs::create_directory(folder, ec);
    else if (kind != Kind::Folder) return CardResult::Failed;
    if (ec) return CardResult::Failed;
    // A copy under a temporary name, renamed into place once complete: a backup is never half written.
    const fs::path temp = folder / (".~" + name + "." + std::to_string(::getpid()) + "." +
                                    std::to_string(++m_tempCounter) + ".tmp");
    if (!fs::copy_file(m_root / name, temp, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(temp, ec);
        return CardResult::Failed;
    }
    // Both paths lie in the same folder, so the rename replaces an older backup without moving
    // data between file systems.
    fs::rename(temp, folder / name, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return CardResult::Failed;
    }
    return CardResult::Ok;
}

CardResult CardFolder::Backup(std::string_view name)
{
    if (!IsSafeName(name)) return CardResult::BadName;
    std::lock_guard lock(m_mutex);
    const auto real = Resolve(name);
    if (!real) return CardResult::NotFound;
    if (KindOf(m_root / *real) != Kind::File) return CardResult::NotAFile;
    return CopyToBackup(*real);
}

CardResult CardFolder::BackupAllCsv()
{
    std::lock_guard lock(m_mutex);
    CardResult result = CardResult::Ok;
    for (const std::string& name : Names(m_root)) {
        if (!IsCsvName(name) || KindOf(m_root / name) != Kind::File) continue;
        // One failed copy does not stop the rest; the result only records that at least one
        // failed.
        if (CopyToBackup(name) != CardResult::Ok) result = CardResult::Failed;
    }
    return result;
}

CardResult CardFolder::Open(std::string_view name, std::unique_ptr<OpenCardFile>& file)
{
    if (!IsSafeName(name)) return CardResult::BadName;
    // Declared outside the locked block so that the assignment to file happens after unlocking.
    // The reader being replaced calls Release, which would lock the same non-recursive mutex
    // again.
    std::unique_ptr<OpenCardFile> opened;
    {
        std::lock_guard lock(m_mutex);
        const auto real = Resolve(name);
        if (!real) return CardResult::NotFound;
        if (KindOf(m_root / *real) != Kind::File) return CardResult::NotAFile;
        // O_NOFOLLOW makes the open fail if another program swaps the file for a symbolic link
        // after the check above.
        const int fd = ::open((m_root / *real).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return CardResult::Failed;
        ++m_inUse[*real];
        opened = std::make_unique<OpenCardFile>(*this, *real, fd);
    }
    // A file this replaces releases its name outside the lock.
    file = std::move(opened);
    return CardResult::Ok;
}

void CardFolder::Release(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_inUse.find(name);
    // Two readers of one file give a count of 2; the entry goes when the second is released, since
    // IsInUse tests only for its presence.
    if (it != m_inUse.end() && --it->second == 0) m_inUse.erase(it);
}

}  // namespace qorsim
