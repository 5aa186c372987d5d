#pragma once
// The request/reply channel to one panel, made for one user operation.

#include "dorrel/SerialComm.h"

#include <cstdint>
#include <span>
#include <string>

struct DEVICE_INFO;

class CCommInterface {
public:
    CCommInterface(std::string ipText, std::int32_t port);
    // Uses a prepared transport (a fake link, other time-outs); mainly for tests and benchmarks.
    CCommInterface(std::string ipText, std::int32_t port, CSerialComm transport);
    virtual ~CCommInterface();
    CCommInterface(const CCommInterface&) = delete;
    CCommInterface& operator=(const CCommInterface&) = delete;

    bool ProcessMsgCode(std::uint8_t code, std::span<const std::uint8_t> data, std::span<std::uint8_t> reply,
                        std::uint32_t& replyLen);
    // At the end of a piece of work: false, with the error text set, when the panel sent
    // anything no request asked for (an answer it made up would otherwise end the work unseen).
    bool CheckNothingUnasked();
    // Identify the panel into the process-wide DEVICE_INFO, as the window does.
    bool ReadDeviceInfo();
    bool CheckDeviceType();
    // The same into a block of the caller's own, so that panels worked on at the same time
    // never share one answer.
    bool ReadDeviceInfo(DEVICE_INFO& info);
    bool CheckDeviceType(DEVICE_INFO& info);
    // The text of the latest failed exchange; it stays after later exchanges succeed, so
    // compare failure counts to tell whether an exchange of one's own failed.
    std::string GetErrorText() const { return m_strError; }
    std::uint32_t GetFailureCount() const { return m_nFailures; }
    // Whether the latest failed exchange got no answer at all (time-out, a link that broke or
    // could not be made), as opposed to an answer that was wrong or refused.
    bool LastFailureWasSilence() const;

    void SetCommError(std::uint32_t error, std::uint8_t code);

    // The fixed message of an error code of the table, or empty when the code has none.
    static std::string ErrorMessage(std::uint32_t error);

private:
    std::string m_strIP;
    std::int32_t m_nPort;
    std::string m_strError;
    std::uint32_t m_nFailures = 0;
    std::uint32_t m_nLastError = 0;
    CSerialComm m_serialComm;
    bool m_bConfigured = false;
};
