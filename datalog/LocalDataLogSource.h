#pragma once
// A data-log file on this computer, read where it lies in blocks of 1 MiB. Only a regular file
// opens: a folder, a pipe or a device is refused at once, and nothing ever waits on one. The
// file may grow while it is open; a file cut shorter than it was, or replaced by another file
// under its name, fails the next request with a text that says so, so that nothing is read
// from it that was not verified.

#include "datalog/DataLogSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

class CLocalDataLogSource final : public IDataLogSource {
public:
    static constexpr std::size_t kBlockSize = 1024 * 1024;

    CLocalDataLogSource() = default;
    ~CLocalDataLogSource() override;
    CLocalDataLogSource(const CLocalDataLogSource&) = delete;
    CLocalDataLogSource& operator=(const CLocalDataLogSource&) = delete;

    std::size_t BlockSize() const override { return kBlockSize; }
    // `name` is the file's path. Sizes and positions are 32-bit: a file of 2 GiB or more is
    // refused rather than read through wrapped offsets.
    bool OpenFile(std::string_view name, std::uint32_t& size) override;
    bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) override;
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) override;
    void CloseFile() override;
    std::string GetErrorText() const override { return m_strError; }
    // A file cut short or replaced stays so: opening it again would read another file's records.
    bool FailedInTransport() const override { return m_bChanged; }

private:
    bool Fail(std::string text);
    bool FailWithErrno(std::string_view what);
    // The file's size now; false, with the reason, when it was cut short or replaced.
    bool CurrentSize(std::uint64_t& size);

    int m_fd = -1;
    std::string m_strPath;
    std::string m_strError;
    std::uint64_t m_nPosition = 0;
    std::uint64_t m_nLargestSize = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_bChanged = false;
};
