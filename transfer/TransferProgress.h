#pragma once
// The arithmetic and texts of the transfer progress and of the status box after a run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum TRANSFER_STATUS : int {
    TRANSFER_OK = 0,         // no failure and no cancel request
    TRANSFER_FAILED = 1,     // a file could not be copied
    TRANSFER_CANCELLED = 2,  // the user asked to cancel
};

// bytes * 100 / size rounded down, exact and without overflow for any sizes; 100 when size
// is 0 or less, and never above 100 (a listing size can be older than the file).
int TransferPercent(std::int64_t bytes, std::int64_t size);

// Text 1053: "Bytes transferred: %i".
std::string BytesTransferredText(std::int64_t bytes);

// "Sucess", "Failed" or "Cancelled".
std::string_view TransferStatusWord(int nTransferStatus);

struct LOCAL_CLOCK_TIME {
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

using LocalClock = std::function<LOCAL_CLOCK_TIME()>;

LOCAL_CLOCK_TIME SystemLocalTime();

// Text 1057: the start time, then the end time that follows the transfer, then the status.
class CTransferStatusText {
public:
    explicit CTransferStatusText(LocalClock clock = SystemLocalTime);

    // The run empties the text just before transfer mode goes on: every run gets a fresh start time.
    void Empty();
    // Empty text: "Start Time: %s", remembered; otherwise "%s\n End Time: %s" with the start text.
    void UpdateTransferTime();
    // At the end of a run: "%s\n   Status: %s".
    void AppendStatus(int nTransferStatus);
    const std::string& GetText() const { return m_strText; }

private:
    LocalClock m_clock;
    std::string m_strText;
    std::string m_strStart;
};

// What the transfer controls show at the beginning of a run and after it.
struct TRANSFER_MODE_STATE {
    bool bControlsEnabled;   // the window's other controls (the local folder box stays enabled)
    bool bOverallBarShown;   // 1040; its range is 0 to the number of selected entries
    bool bFilesTextShown;    // 1051
    bool bFileBarShown;      // 1042
    bool bCancelShown;       // 1055
    std::string_view group;  // caption of 1056: "Transfer" during a run, "Last Tranfer" after it
};

TRANSFER_MODE_STATE GetTransferModeState(bool bBegin, int nSelected);
