/*
 * Grows a data-log file by one made-up record at a time. Check and GrowOnce both go through Step,
 * which opens the file afresh, finds its last whole line, has MakeNextRecord derive the next
 * record from it, and writes only when asked to append. Run, on the thread made by Start, checks
 * once and then calls GrowOnce after each interval until Stop or the first failure. The file's
 * identity, size and lengths are remembered after an append, so an unchanged file is not parsed
 * again.
 */
#include "sim/LogGrower.h"

#include "datalog/DataLogFile.h"
#include "datalog/LocalDataLogSource.h"
#include "datalog/RecordCache.h"
#include "sim/NextRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorsim {

namespace {

// Closes the descriptor on each of Step's return paths; a copy would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Makes one line of a text of several: "a\nb\n" becomes "a: b".
std::string LinesJoined(std::string text)
{
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ": ");
    return text;
}

// The size of `out` on entry is the number of bytes wanted. pread may return fewer, hence the
// loop; 0 means the file ended early, as when it was cut after its size was taken.
bool ReadAt(int fd, std::uint64_t offset, std::string& out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

LogGrower::LogGrower(std::filesystem::path file, std::chrono::milliseconds interval)
    : m_file(std::move(file)), m_interval(interval)
{
}

LogGrower::~LogGrower()
{
    Stop();
}

bool LogGrower::Fail(std::string& error, const std::string& why) const
{
    error = m_file.string() + ": " + why;
    return false;
}

bool LogGrower::Check(std::string& error)
{
    return Step(false, error);
}

bool LogGrower::GrowOnce(std::string& error)
{
    return Step(true, error);
}

bool LogGrower::Step(bool append, std::string& error)
{
    const std::string path = m_file.string();
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the test for a regular file then
    // refuses; O_APPEND makes the write land at the end, also after a cut.
    const FileDescriptor file(
        ::open(path.c_str(), (append ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0) return Fail(error, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(error, "not a file");
    const auto size = static_cast<std::uint64_t>(st.st_size);

    // Anything but our own last append (another file under the name, a write by someone
    // else) is looked at as the reader does.
    if (!m_known || st.st_dev != m_device || st.st_ino != m_inode || size != m_size) {
        m_known = false;
        CLocalDataLogSource source;
        CRecordCache cache;
        CDataLogFile log(&source, cache);
        if (!log.Open(path)) {
            error = LinesJoined(log.GetErrorText());
            return false;
        }
        m_headerLength = log.GetHeader().size() + 1;
        m_recordLength = log.GetRecordLength();
    }
    const std::uint64_t length = m_recordLength;
    if (size < m_headerLength + length) return Fail(error, "it holds no whole record");

    // The last whole line and what follows it; the header's line feed counts as a line end.
    const std::uint64_t from = std::max(m_headerLength - 1, size > 2 * length + 1 ? size - (2 * length + 1) : 0);
    // Two records and a byte are enough: at most length - 1 unfinished bytes, the last record and
    // the line feed before it. With a 30-byte header, 40-byte records and a size of 445, `from` is
    // 364, `end` is 430 and 15 bytes are unfinished.
    std::string tail(size - from, '\0');
    if (!ReadAt(file.Get(), from, tail)) return Fail(error, "it cannot be read to its end");
    const std::size_t lastFeed = tail.rfind('\n');
    const std::uint64_t end = lastFeed == std::string::npos ? from : from + lastFeed + 1;
    const std::uint64_t unfinished = size - end;
    if (lastFeed == std::string::npos || unfinished >= length)
        return Fail(error, "more than a record's " + std::to_string(length) + " bytes follow its last line end");
    const std::size_t lineFeedBefore = lastFeed == 0 ? std::string::npos : tail.rfind('\n', lastFeed - 1);
    if (lineFeedBefore == std::string::npos || lastFeed - lineFeedBefore != length)
        return Fail(error, "its last line is not " + std::to_string(length) + " bytes long as its records are");
    std::string next;
    std::string why;
    // Made before anything is cut or written, so a last record that cannot be followed leaves the
    // file untouched.
    if (!MakeNextRecord(std::string_view(tail).substr(lineFeedBefore + 1, length), m_interval, m_step, next, why))
        return Fail(error, why);
    if (!append) return true;

    // A record left unfinished by a sim that was stopped while writing it.
    if (unfinished > 0 && ::ftruncate(file.Get(), static_cast<off_t>(end)) != 0)
        return Fail(error, std::string("cannot cut off the unfinished record at its end: ") + std::strerror(errno));
    const ssize_t written = ::write(file.Get(), next.data(), next.size());
    if (written < 0) return Fail(error, std::strerror(errno));
    if (static_cast<std::size_t>(written) != next.size())
        return Fail(error, "only " + std::to_string(written) + " bytes of a record of " + std::to_string(next.size()) +
                               " were written");
    // Reached only after a whole write. After a short one the size differs from m_size, so the
    // next step parses the file again.
    m_known = true;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_size = end + length;
    ++m_step;
    return true;
}

void LogGrower::Start(Report report)
{
    Stop();
    m_growing = true;
    m_thread = std::jthread([this, report = std::move(report)](const std::stop_token& stop) { Run(stop, report); });
}

void LogGrower::Stop()
{
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    m_thread.join();
}

void LogGrower::Run(const std::stop_token& stop, const Report& report)
{
    std::string error;
    bool ok = Check(error);
    std::unique_lock lock(m_mutex);
    while (ok) {
        // The predicate is never true, so the wait ends after the interval or at a stop request.
        m_wake.wait_for(lock, stop, m_interval, [] { return false; });
        if (stop.stop_requested()) break;
        lock.unlock();
        ok = GrowOnce(error);
        lock.lock();
    }
    // The report runs on this thread, so it must not call Stop(), which would join the thread from
    // itself.
    if (!ok) report(error);
    m_growing = false;
}

}  // namespace qorsim
