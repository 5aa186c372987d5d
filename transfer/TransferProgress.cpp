/*
 * Computes the percentage, the status texts and the control states for a transfer, leaving the
 * display to the caller. CTransferStatusText builds its text in a fixed order: Empty,
 * UpdateTransferTime for the start, UpdateTransferTime again for the end, then AppendStatus. The
 * clock is passed in as a function, so the times needn't come from the system.
 */
#include "transfer/TransferProgress.h"

#include <cstdio>
#include <ctime>
#include <utility>

int TransferPercent(std::int64_t bytes, std::int64_t size)
{
    if (size <= 0 || bytes >= size) return 100;
    if (bytes <= 0) return 0;
    // Long multiplication of bytes by 100 (binary 1100100) modulo size: quotient and
    // remainder stay below 101 and size, so nothing overflows whatever the size.
    const auto s = static_cast<std::uint64_t>(size);
    const auto b = static_cast<std::uint64_t>(bytes);
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    // Each round doubles the result so far and adds `bytes` where 100 has a 1 bit. For 1 of 3
    // bytes the quotient runs 0, 1, 2, 4, 8, 16, 33, which gives 33 percent.
    for (int bit = 6; bit >= 0; --bit) {
        quotient *= 2;
        remainder *= 2;  // below 2 * 2^63
        if (remainder >= s) {
            remainder -= s;
            ++quotient;
        }
        if ((100u >> bit) & 1u) {
            remainder += b;
            if (remainder >= s) {
                remainder -= s;
                ++quotient;
            }
        }
    }
    return static_cast<int>(quotient);
}

std::string BytesTransferredText(std::int64_t bytes)
{
    return "Bytes transferred: " + std::to_string(bytes);
}

// The views point at string literals, so they stay valid; an unknown status gives an empty word.
std::string_view TransferStatusWord(int nTransferStatus)
{
    switch (nTransferStatus) {
    case TRANSFER_OK:
        return "Sucess";
    case TRANSFER_FAILED:
        return "Failed";
    case TRANSFER_CANCELLED:
        return "Cancelled";
    default:
        return {};
    }
}

LOCAL_CLOCK_TIME SystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

CTransferStatusText::CTransferStatusText(LocalClock clock) : m_clock(std::move(clock)) {}

void CTransferStatusText::Empty()
{
    m_strText.clear();
}

void CTransferStatusText::UpdateTransferTime()
{
    const LOCAL_CLOCK_TIME t = m_clock();
    char now[16];
    std::snprintf(now, sizeof now, "%02d:%02d:%02d", t.nHour, t.nMinute, t.nSecond);
    if (m_strText.empty()) {
        m_strStart = std::string("Start Time: ") + now;
        m_strText = m_strStart;
    } else {
        // Rebuilt from the remembered start line, so a repeated call replaces the end time, and
        // would also drop a status already appended.
        m_strText = m_strStart + "\n End Time: " + now;
    }
}

void CTransferStatusText::AppendStatus(int nTransferStatus)
{
    m_strText += "\n   Status: " + std::string(TransferStatusWord(nTransferStatus));
}

TRANSFER_MODE_STATE GetTransferModeState(bool bBegin, int nSelected)
{
    const bool several = nSelected >= 2;
    // The values follow the field order of TRANSFER_MODE_STATE, so reordering its fields changes
    // their meaning. After a run of 3 files the controls are enabled and the files text stays,
    // while both bars and Cancel are hidden.
    return {!bBegin, bBegin && several, several, bBegin, bBegin, bBegin ? "Transfer" : "Last Tranfer"};
}
