/*
 * Carries one request and its reply at a time over a byte link and refuses bytes that answer no
 * request. An exchange makes sure a connection exists, rejects leftover bytes, numbers and encodes
 * the request, then sends it and waits, resending if nothing began to arrive. Received bytes
 * gather in m_pending until the decoder takes them, and a complete frame is checked against the
 * request's number and code. Errors go through Fail, which drops the connection, so the next
 * exchange starts on a new one. Mode and address must be set before the first exchange.
 */
#include "dorrel/SerialComm.h"

#include "dorrel/Ipv4Address.h"
#include "dorrel/TcpByteLink.h"
#include "dorrel/TransportErrors.h"

#include <algorithm>
#include <array>

using namespace dorrel;

std::atomic<COM_APP_TYPE> CSerialComm::m_enumAppType{COM_APP_DEFAULT};

namespace {

// Each thread has its own value, so an error recorded by one thread is not seen or overwritten by
// another.
thread_local int t_lastSystemError = 0;
constexpr std::chrono::milliseconds kProbeAfterIdle{20};
// What is read at most when looking for unasked bytes; a panel that sends more is out of step.
constexpr std::size_t kMaxUnaskedBytes = 16 * kMaxFrameSize;

std::string Ms(std::chrono::milliseconds ms)
{
    return std::to_string(ms.count()) + " ms";
}

std::string SecondAnswerText(std::uint8_t number)
{
    return "One answer too many to request " + std::to_string(number);
}

}  // namespace

int dorrel::GetLastSystemError()
{
    return t_lastSystemError;
}

void dorrel::SetLastSystemError(int error)
{
    t_lastSystemError = error;
}

CSerialComm::CSerialComm() : CSerialComm(std::make_unique<TcpByteLink>(), SteadyClock::Instance()) {}

CSerialComm::CSerialComm(std::unique_ptr<IByteLink> link, IClock& clock) : m_link(std::move(link)), m_clock(&clock) {}

CSerialComm::~CSerialComm() = default;
CSerialComm::CSerialComm(CSerialComm&&) noexcept = default;
CSerialComm& CSerialComm::operator=(CSerialComm&&) noexcept = default;

void CSerialComm::SetCommModeToEthernetCE()
{
    m_mode = Mode::Ethernet;
}

// Nothing is validated here: a bad address or port shows up as kErrInvalidArgument from
// EnsureConnected. Dropping the link forces the next exchange to connect to the new address
// instead of using the old connection.
void CSerialComm::SetIPAndPort(std::string_view ipText, std::int32_t port)
{
    m_strIP = std::string(ipText);
    m_nPort = port;
    m_bAddressSet = true;
    m_link->Disconnect();
}

bool CSerialComm::CloseComPort()
{
    if (m_link) m_link->Disconnect();
    m_pending.clear();
    return true;
}

bool CSerialComm::EthernetClose()
{
    m_mode = Mode::Unset;
    m_bAddressSet = false;
    return true;
}

// Returns its own `error` argument so that callers can fail in one statement. The detail text and
// the calling thread's system error are replaced together; the latter is 0 unless the caller
// passes one on.
std::uint32_t CSerialComm::Fail(std::uint32_t error, std::string detail, int systemError)
{
    // After any failure the byte stream may hold a partial or late frame; start afresh.
    m_link->Disconnect();
    m_pending.clear();
    m_strErrorDetail = std::move(detail);
    SetLastSystemError(systemError);
    return error;
}

std::uint32_t CSerialComm::EnsureConnected()
{
    // A panel may drop a connection that sat idle; back-to-back exchanges skip the check. What
    // an idle connection holds is read now, so that the request about to go out is checked
    // against it.
    if (m_link->IsConnected() &&
        (m_clock->Now() - m_lastExchangeEnd < kProbeAfterIdle || (m_link->ProbeAlive() && ReadWhatHasArrived())))
        return kErrNone;
    // Reached when there is no connection, the probe failed or the link stopped while its bytes
    // were being read. The range is checked before Connect because the port is narrowed to 16 bits
    // there: 65537 would turn into port 1.
    if (!ParseIpv4Address(m_strIP)) return Fail(kErrInvalidArgument, "Not an IPv4 address: \"" + m_strIP + "\"");
    if (m_nPort < 1 || m_nPort > 65535)
        return Fail(kErrInvalidArgument, "Port out of range: " + std::to_string(m_nPort));
    m_pending.clear();
    const LinkResult r = m_link->Connect(m_strIP, static_cast<std::uint16_t>(m_nPort), m_timeouts.connect);
    if (r.status != LinkStatus::Ok) return Fail(kErrConnect, r.detail, r.systemError);
    return kErrNone;
}

std::uint32_t CSerialComm::RefuseUnaskedBytes()
{
    while (!m_pending.empty()) {
        // A fresh decoder examines one frame at a time and leaves m_decoder alone. After an
        // exchange that needed one resend, m_nDuplicatesAllowed is 1: a first leftover frame with
        // the last number is dropped, a second fails with kErrMessageNumber. A partial frame is
        // not Complete and so counts as unasked bytes.
        FrameDecoder decoder;
        const std::size_t used = decoder.Feed(m_pending);
        const bool again = decoder.GetState() == FrameDecoder::State::Complete &&
                           decoder.Header().number == m_lastNumber && m_lastNumber != 0;
        if (again && m_nDuplicatesAllowed == 0)
            return Fail(kErrMessageNumber, SecondAnswerText(m_lastNumber));
        if (!again)
            return Fail(kErrMessageNumber, "The panel sent " + std::to_string(m_pending.size()) +
                                               " bytes that no request asked for");
        --m_nDuplicatesAllowed;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return kErrNone;
}

bool CSerialComm::ReadWhatHasArrived()
{
    std::array<std::uint8_t, 2048> chunk{};
    // The cap keeps a panel that never stops sending from holding the loop. The size is tested
    // before each read, so m_pending may end up to 2047 bytes past it.
    while (m_pending.size() < kMaxUnaskedBytes) {
        const LinkResult r = m_link->Receive(chunk, std::chrono::milliseconds::zero());
        if (r.status == LinkStatus::TimedOut) return true;
        if (r.status != LinkStatus::Ok) return false;
        m_pending.insert(m_pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(r.bytes));
    }
    return true;
}

std::uint32_t CSerialComm::CheckNothingUnasked()
{
    // The result is ignored because bytes that came in before the connection closed still have to
    // be judged. Without a connection, just m_pending is examined.
    if (m_link->IsConnected()) ReadWhatHasArrived();
    return RefuseUnaskedBytes();
}

// A failed send ends the exchange without a resend, since Fail drops the connection on which the
// panel could have recognised the number.
std::uint32_t CSerialComm::SendRequest()
{
    const LinkResult r = m_link->Send(m_request, m_timeouts.reply);
    switch (r.status) {
    case LinkStatus::Ok:
        return kErrNone;
    case LinkStatus::TimedOut:
        return Fail(kErrTimeOut, "The panel took no data for " + Ms(m_timeouts.reply));
    case LinkStatus::Closed:
    case LinkStatus::Failed:
        break;
    }
    return Fail(kErrTransmit, r.detail, r.systemError);
}

std::uint32_t CSerialComm::ProccessMsgCode_NoThread(std::uint8_t code, bool /*threaded*/,
                                                    std::span<const std::uint8_t> data,
                                                    std::span<std::uint8_t> reply, std::uint32_t* replyLen)
{
    // Results of the previous exchange are wiped first, so on failure *replyLen stays 0 and the
    // detail text belongs to this call.
    SetLastSystemError(0);
    m_strErrorDetail.clear();
    if (replyLen) *replyLen = 0;
    if (m_mode != Mode::Ethernet || !m_bAddressSet)
        return Fail(kErrNotInitialized, "The transport was not given a mode, address and port");
    if (data.size() > kMaxFramePayload)
        return Fail(kErrMessageLength, "A request of " + std::to_string(data.size()) + " bytes exceeds the limit of " +
                                           std::to_string(kMaxFramePayload));

    // A closed or broken connection is reopened here, before anything is sent. Once a request
    // has gone out it is only ever resent on the same connection, where the panel recognises
    // the repeated message number and answers without executing the request twice.
    if (const std::uint32_t e = EnsureConnected(); e != kErrNone) return e;
    // What came before the request cannot answer it. Only what is already read is looked at:
    // bytes still in the socket arrive after the request went out and are told apart by their
    // number, as a second answer to one request is.
    if (const std::uint32_t e = RefuseUnaskedBytes(); e != kErrNone) return e;

    const std::uint8_t number = m_nextNumber;
    // Numbers run from 1 to 255 and then start again at 1, because 0 in m_lastNumber means that no
    // exchange has completed. The number moves on even if this exchange fails, so the next request
    // does not look like a resend of it.
    m_nextNumber = static_cast<std::uint8_t>(m_nextNumber == 255 ? 1 : m_nextNumber + 1);
    m_request.clear();
    EncodeFrame(FrameHeader{number, code, 0}, data, m_request);

    // With resends at 1, attempt 0 sends and, if nothing arrives, attempt 1 sends the same encoded
    // bytes again. A second silence fails the exchange after two reply time-outs, about 8000 ms by
    // default.
    for (int attempt = 0;; ++attempt) {
        if (const std::uint32_t e = SendRequest(); e != kErrNone) return e;
        std::uint32_t error = kErrNone;
        switch (AwaitReply(number, code, reply, replyLen, error)) {
        case ReplyOutcome::Done:
            m_lastNumber = number;
            // A panel may answer each sending of a request: the answers beyond the first are
            // let by, no more.
            m_nDuplicatesAllowed = attempt;
            m_lastExchangeEnd = m_clock->Now();
            return kErrNone;
        case ReplyOutcome::Failed:
            return error;
        case ReplyOutcome::NothingArrived:
            if (attempt >= m_timeouts.resends)
                return Fail(kErrTimeOut, "No reply to message " + std::to_string(code) + " within " +
                                             Ms(m_timeouts.reply) +
                                             (m_timeouts.resends > 0 ? " (sent " + std::to_string(attempt + 1) + " times)" : ""));
            break;
        }
    }
}

// Judges one complete frame in a fixed order: number, code, status, then size, so the error names
// the first mismatch. Done with `stale` set means the frame was let by and the wait goes on; Done
// without it means the payload has been copied out.
CSerialComm::ReplyOutcome CSerialComm::TakeFrame(std::uint8_t number, std::uint8_t code,
                                                 std::span<std::uint8_t> reply, std::uint32_t* replyLen,
                                                 std::uint32_t& error, bool& stale)
{
    const FrameHeader& h = m_decoder.Header();
    stale = false;
    if (h.number != number) {
        if (h.number == m_lastNumber && m_lastNumber != 0 && m_nDuplicatesAllowed > 0) {
            --m_nDuplicatesAllowed;
            stale = true;  // a late answer to a resending of the previous request
            return ReplyOutcome::Done;
        }
        error = Fail(kErrMessageNumber, h.number == m_lastNumber && m_lastNumber != 0
                                            ? SecondAnswerText(h.number)
                                            : "Reply numbered " + std::to_string(h.number) + " to request " +
                                                  std::to_string(number));
        return ReplyOutcome::Failed;
    }
    if (h.code != code) {
        error = Fail(kErrMessageCode, "Reply with message code " + std::to_string(h.code) + " to message " +
                                          std::to_string(code));
        return ReplyOutcome::Failed;
    }
    // A nonzero status becomes the return value of the exchange itself, and the connection is
    // dropped as for other failures.
    if (h.status != 0) {
        error = Fail(h.status, "The panel answered message " + std::to_string(code) + " with error " +
                                   std::to_string(h.status));
        return ReplyOutcome::Failed;
    }
    const auto payload = m_decoder.Payload();
    if (payload.size() > reply.size()) {
        error = Fail(kErrMessageLength, "A reply of " + std::to_string(payload.size()) +
                                            " bytes exceeds the buffer of " + std::to_string(reply.size()));
        return ReplyOutcome::Failed;
    }
    std::copy(payload.begin(), payload.end(), reply.begin());
    if (replyLen) *replyLen = static_cast<std::uint32_t>(payload.size());
    return ReplyOutcome::Done;
}

CSerialComm::ReplyOutcome CSerialComm::AwaitReply(std::uint8_t number, std::uint8_t code,
                                                  std::span<std::uint8_t> reply, std::uint32_t* replyLen,
                                                  std::uint32_t& error)
{
    // The deadline covers the whole reply, not each read: with 4000 ms allowed, bytes arriving
    // after 1500 ms leave 2500 ms for the rest.
    const auto deadline = m_clock->Now() + m_timeouts.reply;
    std::array<std::uint8_t, 2048> chunk{};
    m_decoder.Reset();
    for (;;) {
        // One read can bring a late duplicate and the real reply together, so the decoder is fed
        // until m_pending is empty or a frame settles the outcome. Bytes behind an accepted reply
        // stay in m_pending, where the next RefuseUnaskedBytes examines them.
        while (!m_pending.empty()) {
            const std::size_t used = m_decoder.Feed(m_pending);
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
            if (m_decoder.GetState() == FrameDecoder::State::Failed) {
                switch (m_decoder.GetFault()) {
                case FrameDecoder::Fault::BadStart:
                    error = Fail(kErrFormat, "The reply does not start with a frame");
                    break;
                case FrameDecoder::Fault::TooLong:
                    error = Fail(kErrMessageLength, "The reply announces more than " +
                                                        std::to_string(kMaxFramePayload) + " bytes");
                    break;
                case FrameDecoder::Fault::BadHeaderCheck:
                case FrameDecoder::Fault::BadCrc:
                case FrameDecoder::Fault::None:
                    error = Fail(kErrChecksum, "The reply's check bytes do not match its contents");
                    break;
                }
                return ReplyOutcome::Failed;
            }
            if (m_decoder.GetState() == FrameDecoder::State::Complete) {
                bool stale = false;
                const ReplyOutcome outcome = TakeFrame(number, code, reply, replyLen, error, stale);
                if (!stale) return outcome;
                // The decoder starts over, so the late answer does not count as the beginning of
                // this reply and a resend remains possible. The deadline is not extended.
                m_decoder.Reset();
            }
        }
        const auto now = m_clock->Now();
        // Once the deadline has passed, a time-out is made up without calling Receive, so a panel
        // that sends a steady trickle cannot prolong the wait.
        const LinkResult r =
            now >= deadline ? LinkResult{LinkStatus::TimedOut, 0, 0, {}}
                            : m_link->Receive(chunk, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        switch (r.status) {
        case LinkStatus::Ok:
            m_pending.insert(m_pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(r.bytes));
            break;
        case LinkStatus::TimedOut:
            // A resend is allowed just when no byte of the reply has been seen. A reply that broke
            // off partway is a failure, since its rest could still arrive and mix with the answer
            // to a resend.
            if (m_decoder.BytesSeen() == 0) return ReplyOutcome::NothingArrived;
            error = Fail(kErrTimeOut, "The reply to message " + std::to_string(code) + " stopped after " +
                                          std::to_string(m_decoder.BytesSeen()) + " bytes");
            return ReplyOutcome::Failed;
        case LinkStatus::Closed:
            error = Fail(kErrTransmit, m_decoder.BytesSeen() == 0
                                           ? std::string("The panel closed the connection")
                                           : "The panel closed the connection after " +
                                                 std::to_string(m_decoder.BytesSeen()) + " bytes of the reply",
                         r.systemError);
            return ReplyOutcome::Failed;
        case LinkStatus::Failed:
            error = Fail(kErrTransmit, r.detail, r.systemError);
            return ReplyOutcome::Failed;
        }
    }
}
