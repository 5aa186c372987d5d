#pragma once
// Where a data-log reader gets its bytes: a file opened for reading, read in blocks of the
// source's own size and positioned by seeks. A panel's card (through CCardFileAccess) reads
// at most 254 bytes a request; a file on this computer reads in large blocks; a file held in
// memory serves tests, benchmarks and fuzzing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CCardFileAccess;

class IDataLogSource {
public:
    static constexpr std::size_t kChunkCapacity = 255;  // a card's read brings at most 254 bytes
    enum SeekOrigin : std::uint8_t { kSeekFromStart = 0, kSeekFromEnd = 1 };

    virtual ~IDataLogSource() = default;

    // The size of the buffer ReadChunk fills.
    virtual std::size_t BlockSize() const { return kChunkCapacity; }
    // Opens a file of non-zero size for reading at its start and reports its size.
    virtual bool OpenFile(std::string_view name, std::uint32_t& size) = 0;
    // The next bytes from the current position into `out` (BlockSize() bytes); 0 at the end.
    virtual bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) = 0;
    // From the start or the end (SeekOrigin); reports the resulting position.
    virtual bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) = 0;
    virtual void CloseFile() = 0;
    // Why the latest request that failed did, lines joined by "\n"; may be empty.
    virtual std::string GetErrorText() const = 0;
    // The latest failure was of the exchange itself (no answer, a broken link), not a refusal
    // by the other side: asking again at once is pointless.
    virtual bool FailedInTransport() const { return false; }
    // Whether the answers so far were the other side's own: a source whose answers could be
    // made up by a peer asks once more, since a real answer arriving behind a made-up one
    // shows only then.
    virtual bool ConfirmAnswers() { return true; }
};

// The file commands of a panel's card. A failure's reason is what the card access wrote for
// it, or else the channel's text when the exchange itself failed (a panel gone away).
class CCardDataLogSource final : public IDataLogSource {
public:
    explicit CCardDataLogSource(CCardFileAccess& card) : m_card(card) {}

    bool OpenFile(std::string_view name, std::uint32_t& size) override;
    bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) override;
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) override;
    void CloseFile() override;
    std::string GetErrorText() const override { return m_strError; }
    bool FailedInTransport() const override { return m_bTransportFailed; }
    bool ConfirmAnswers() override;

private:
    // Runs one request; on failure keeps its reason.
    template <class Request>
    bool Run(Request&& request);

    CCardFileAccess& m_card;
    std::string m_strError;
    bool m_bTransportFailed = false;
};

// A file held in memory, served as a panel serves its card: reads of at most 254 bytes.
class CMemoryDataLogSource : public IDataLogSource {
public:
    explicit CMemoryDataLogSource(std::string content = {}) : m_content(std::move(content)) {}

    // The file as the next request sees it; a file may grow or shrink while it is open.
    std::string& Content() { return m_content; }
    // Reads bring at most this many bytes (1 to 254), as some panels do.
    void SetReadSize(std::size_t bytes) { m_nReadSize = std::clamp<std::size_t>(bytes, 1, kChunkCapacity - 1); }

    bool OpenFile(std::string_view name, std::uint32_t& size) override;
    bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) override;
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) override;
    void CloseFile() override { m_bOpen = false; }
    std::string GetErrorText() const override { return {}; }

    bool IsOpen() const { return m_bOpen; }

private:
    std::string m_content;
    std::size_t m_nPosition = 0;
    std::size_t m_nReadSize = kChunkCapacity - 1;
    bool m_bOpen = false;
};
