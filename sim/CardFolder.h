#pragma once
// A folder on this computer served as a panel's memory card. Shared by all connections:
// changes to the card run under one lock, and a file open on any connection counts as in
// use. No request reaches outside the folder: names are single path components, and
// symbolic links are neither listed nor followed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorsim {

struct CardEntry {
    std::string name;
    bool isFolder = false;
    std::uint32_t size = 0;  // 0 for folders
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // local modification time
};

enum class CardResult { Ok, BadName, BadNewName, NotFound, NotAFile, InUse, Exists, Failed };

class CardFolder;

// A file opened for reading; the card counts it as in use until this is destroyed.
class OpenCardFile {
public:
    OpenCardFile(CardFolder& card, std::string name, int fd);
    ~OpenCardFile();
    OpenCardFile(const OpenCardFile&) = delete;
    OpenCardFile& operator=(const OpenCardFile&) = delete;

    // Reads from the current position and advances it; 0 bytes at the end of the file.
    std::optional<std::size_t> Read(std::span<std::uint8_t> out);
    // origin 0: from the start, 1: from the end. Fails for an unknown origin or a position below 0.
    std::optional<std::int64_t> Seek(std::int32_t offset, std::uint8_t origin);

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    CardFolder& m_card;
    std::string m_name;
    int m_fd;
    std::int64_t m_position = 0;
    // Bytes read ahead from m_bufferStart: reads of a few hundred bytes then cost no system call.
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_bufferStart = 0;
};

class CardFolder {
public:
    static constexpr const char* kBackupFolder = "BACKUP";

    // `root` must name an existing folder.
    explicit CardFolder(const std::filesystem::path& root);

    // One path component: not empty, not "." or "..", no '/', '\\' or NUL.
    static bool IsSafeName(std::string_view name);

    // Files and folders directly in the card, sorted by name.
    std::vector<CardEntry> List(std::string_view pattern);
    CardResult Delete(std::string_view name);
    CardResult Rename(std::string_view oldName, std::string_view newName);
    // Copies into the backup folder on the card, replacing an older copy in one step.
    CardResult Backup(std::string_view name);
    CardResult BackupAllCsv();
    CardResult Open(std::string_view name, std::unique_ptr<OpenCardFile>& file);

    const std::filesystem::path& Root() const { return m_root; }

private:
    friend class OpenCardFile;

    // The card's own spelling of a name, matched exactly first, then without regard to case.
    std::optional<std::string> Resolve(std::string_view name) const;
    bool IsInUse(const std::string& name) const { return m_inUse.count(name) != 0; }
    CardResult CopyToBackup(const std::string& name);
    void Release(const std::string& name);

    std::filesystem::path m_root;
    std::mutex m_mutex;
    std::map<std::string, int> m_inUse;  // guarded by m_mutex
    unsigned m_tempCounter = 0;          // guarded by m_mutex
};

}  // namespace qorsim
