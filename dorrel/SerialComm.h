#pragma once
// The message transport to a panel: one request/reply exchange at a time over TCP.
// Framing, time-outs and retries are described in docs/transport-framing.md.

#include "dorrel/ByteLink.h"
#include "dorrel/Clock.h"
#include "dorrel/Frame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum COM_APP_TYPE : int { COM_APP_DEFAULT = 0 };

namespace dorrel {

struct TransportTimeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds reply{4000};
    int resends = 1;  // resends of a request whose reply never began to arrive
};

}  // namespace dorrel

class CSerialComm {
public:
    // Set by every channel as it is made, which may happen on several threads at once.
    static std::atomic<COM_APP_TYPE> m_enumAppType;

    CSerialComm();
    CSerialComm(std::unique_ptr<dorrel::IByteLink> link, dorrel::IClock& clock);
    ~CSerialComm();
    CSerialComm(CSerialComm&&) noexcept;
    CSerialComm& operator=(CSerialComm&&) noexcept;
    CSerialComm(const CSerialComm&) = delete;
    CSerialComm& operator=(const CSerialComm&) = delete;

    void SetCommModeToEthernetCE();
    void SetIPAndPort(std::string_view ipText, std::int32_t port);

    // One exchange. Returns 0 with the reply in `reply` and its length in *replyLen, or an
    // error code (dorrel/TransportErrors.h) with the reason in the detail text.
    std::uint32_t ProccessMsgCode_NoThread(std::uint8_t code, bool threaded, std::span<const std::uint8_t> data,
                                           std::span<std::uint8_t> reply, std::uint32_t* replyLen);

    // After the last exchange of a piece of work: fails (as an exchange does) when the panel sent
    // anything that no request asked for, so that an answer it made up cannot pass unnoticed at
    // the end. Looks at what has arrived, without waiting.
    std::uint32_t CheckNothingUnasked();

    const std::string& GetErrorDetail() const { return m_strErrorDetail; }
    void ClearErrorDetail() { m_strErrorDetail.clear(); }

    bool CloseComPort();
    bool EthernetClose();

    void SetTimeouts(const dorrel::TransportTimeouts& timeouts) { m_timeouts = timeouts; }

private:
    enum class Mode { Unset, Ethernet };
    enum class ReplyOutcome { Done, NothingArrived, Failed };

    std::uint32_t Fail(std::uint32_t error, std::string detail, int systemError = 0);
    std::uint32_t EnsureConnected();
    // Fails when bytes read before a request goes out hold anything but the answers a resent
    // request may still bring.
    std::uint32_t RefuseUnaskedBytes();
    // Adds to m_pending what has arrived, without waiting. False when the connection closed.
    bool ReadWhatHasArrived();
    std::uint32_t SendRequest();
    ReplyOutcome AwaitReply(std::uint8_t number, std::uint8_t code, std::span<std::uint8_t> reply,
                            std::uint32_t* replyLen, std::uint32_t& error);
    ReplyOutcome TakeFrame(std::uint8_t number, std::uint8_t code, std::span<std::uint8_t> reply,
                           std::uint32_t* replyLen, std::uint32_t& error, bool& stale);

    std::unique_ptr<dorrel::IByteLink> m_link;
    dorrel::IClock* m_clock;
    dorrel::TransportTimeouts m_timeouts;
    Mode m_mode = Mode::Unset;
    std::string m_strIP;
    std::int32_t m_nPort = 0;
    bool m_bAddressSet = false;
    std::uint8_t m_nextNumber = 1;
    std::uint8_t m_lastNumber = 0;  // number of the last completed exchange
    int m_nDuplicatesAllowed = 0;   // answers to it still let by: one for each time it was resent
    dorrel::IClock::Millis m_lastExchangeEnd{0};
    std::vector<std::uint8_t> m_request;
    std::vector<std::uint8_t> m_pending;  // received bytes not yet given to the decoder
    dorrel::FrameDecoder m_decoder;
    std::string m_strErrorDetail;
};
