/*
 * Answers the reader's open, read, seek and close requests from a panel's card or from a string in
 * memory. Card requests whose outcome matters pass through Run, which reduces the error state of
 * the card access and the channel to one reason and a transport flag. Both sources read on from
 * where the last read or seek left the position.
 */
#include "datalog/DataLogSource.h"

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"

#include <algorithm>
#include <cstring>
#include <limits>

template <class Request>
bool CCardDataLogSource::Run(Request&& request)
{
    const CCommInterface* channel = m_card.GetChannel();
    const std::size_t cardText = m_card.GetErrorText().size();
    const std::uint32_t failures = channel ? channel->GetFailureCount() : 0;
    // A success leaves the earlier reason and flag in place, so they mean something only after a
    // false return.
    if (request()) return true;
    // The card's text grows by appending: with "a" before and "a\nb" after, this request's reason
    // is "b".
    std::string reason = m_card.GetErrorText().substr(cardText);
    if (!reason.empty() && reason.front() == '\n') reason.erase(0, 1);
    // A refusal by the card leaves the channel's failure count alone, so an old channel text is
    // not reported as its reason.
    const bool channelFailed = channel && channel->GetFailureCount() != failures;
    m_bTransportFailed = channelFailed && channel->LastFailureWasSilence();
    if (reason.empty() && channelFailed) reason = channel->GetErrorText();
    m_strError = std::move(reason);
    return false;
}

bool CCardDataLogSource::OpenFile(std::string_view name, std::uint32_t& size)
{
    return Run([&] { return m_card.OpenFile(name, true, size); });
}

bool CCardDataLogSource::ReadChunk(std::span<std::uint8_t> out, std::size_t& n)
{
    n = 0;
    if (out.size() < kChunkCapacity) return false;
    return Run([&] { return m_card.SendFileCommand(CCardFileAccess::kFileRead, {}, out.first(kChunkCapacity), n); });
}

bool CCardDataLogSource::SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position)
{
    return Run([&] { return m_card.SeekFile(origin, offset, position); });
}

bool CCardDataLogSource::ConfirmAnswers()
{
    CCommInterface* channel = m_card.GetChannel();
    std::int32_t end = 0;
    // The extra seek leaves the position at the end of the file, so a caller must seek again
    // before reading on.
    return Run([&] { return m_card.SeekFile(kSeekFromEnd, 0, end) && (!channel || channel->CheckNothingUnasked()); });
}

void CCardDataLogSource::CloseFile()
{
    m_card.SendFileCommand(CCardFileAccess::kFileClose);
}

bool CMemoryDataLogSource::OpenFile(std::string_view, std::uint32_t& size)
{
    size = 0;
    if (m_content.empty() || m_content.size() > std::numeric_limits<std::int32_t>::max()) return false;
    size = static_cast<std::uint32_t>(m_content.size());
    m_nPosition = 0;
    m_bOpen = true;
    return true;
}

bool CMemoryDataLogSource::ReadChunk(std::span<std::uint8_t> out, std::size_t& n)
{
    n = 0;
    if (!m_bOpen) return false;
    // The position may lie past the end after a seek or when the content shrank; without this test
    // the subtraction would wrap.
    if (m_nPosition < m_content.size()) {
        n = std::min({m_nReadSize, out.size(), m_content.size() - m_nPosition});
        std::memcpy(out.data(), m_content.data() + m_nPosition, n);
        m_nPosition += n;
    }
    return true;
}

bool CMemoryDataLogSource::SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position)
{
    if (!m_bOpen || origin > 1) return false;
    const std::int64_t base = origin == 0 ? 0 : static_cast<std::int64_t>(m_content.size());
    // Summed in 64 bits so that it cannot overflow: size 1000 with offset -100 from the end gives
    // 900.
    const std::int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<std::int32_t>::max()) return false;
    m_nPosition = static_cast<std::size_t>(target);
    position = static_cast<std::int32_t>(target);
    return true;
}
