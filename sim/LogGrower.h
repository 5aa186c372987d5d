#pragma once
// Makes a data-log file on the emulated panel's card grow as a logging panel's does: every
// interval the record after the file's last one (MakeNextRecord) is appended in one write, so
// that a sim stopped at any moment leaves at most one record cut short, and the next start
// cuts that one off before it appends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace qorsim {

class LogGrower {
public:
    using Report = std::function<void(const std::string& reason)>;

    LogGrower(std::filesystem::path file, std::chrono::milliseconds interval);
    ~LogGrower();
    LogGrower(const LogGrower&) = delete;
    LogGrower& operator=(const LogGrower&) = delete;

    // Whether the file is a data log whose last record can be followed, without writing.
    // False with the reason (which names the file).
    bool Check(std::string& error);
    // Appends the next record; false with the reason when the file is gone, is no data log,
    // its last record cannot be understood or the write fails.
    bool GrowOnce(std::string& error);

    // Checks at once, then grows the file every interval on a thread of its own until Stop();
    // the first failure goes to `report` and ends the growing.
    void Start(Report report);
    // Ends the thread; it is waiting, or appends one record at most before it sees the stop.
    void Stop();
    bool Growing() const { return m_growing; }
    std::uint64_t RecordsAppended() const { return m_step; }

private:
    bool Step(bool append, std::string& error);
    bool Fail(std::string& error, const std::string& why) const;
    void Run(const std::stop_token& stop, const Report& report);

    std::filesystem::path m_file;
    std::chrono::milliseconds m_interval;
    std::atomic<std::uint64_t> m_step = 0;
    // The file as it was after the latest append: while it is still that, its header is not
    // read again.
    bool m_known = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::uint64_t m_size = 0;
    std::uint64_t m_headerLength = 0;
    std::uint64_t m_recordLength = 0;

    std::atomic<bool> m_growing = false;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
};

}  // namespace qorsim
