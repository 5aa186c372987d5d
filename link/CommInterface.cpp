/*
 * Exchanges requests and replies with one panel, turns failures into readable text, and decides
 * from the panel's identity whether its type is accepted. Requests go through ProcessMsgCode,
 * which sets up the transport on first use and hands a non-zero result to SetCommError; that keeps
 * the text, the code and a running count. CheckDeviceType builds on ReadDeviceInfo, which sends
 * the identity message and fills a DEVICE_INFO block, the process-wide one unless the caller
 * passes its own. A successful exchange does not reset the recorded error.
 */
#include "link/CommInterface.h"

#include "dorrel/TransportErrors.h"
#include "link/DeviceInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t kIdentityMessage = 18;
constexpr std::size_t kIdentityReplyCapacity = 100;

struct ErrorEntry {
    std::uint32_t code;
    const char* message;
};

// Searched from the top by code, so the order is free but a second entry for the same code would
// never be found. Codes without an entry, such as 4, get their text from SetCommError's fallback.
constexpr ErrorEntry kErrorTable[] = {
    {1, "Incorrect Communication Packet  (Checksum Error)."},
    {2, "Incorrect Communication Packet  (Time Out Error). \nCheck cable and communication port."},
    {3, "Incorrect Communication Packet  (Incorrect message code)."},
    {6, "Panel is out of memory;  \nPlease delete few objects and try again. If you have linegraphs in your project, "
        "reduce number of samples and try again.  Bitmaps and linegraphs are objects that may consume lot of memory.  "
        "If you are using linegraphs in your project, reducing the number of samples will reduce memory consumption."},
    {7, "Incorrect Communication Packet  (Incorrect message number)."},
    {8, "Incorrect Communication Packet  (Incorrect message length)."},
    {9, "Incorrect Communication Packet  (Incorrect type)."},
    {10, "Incorrect Communication Packet  (Error in EEPROM program)."},
    {11, "Incorrect Communication Packet  (Incorrect message load)."},
    {14, "Incorrect Communication Packet  (Program read only error)."},
    {15, "Incorrect Communication Packet  (Incorrect Format)."},
    {16, "Incorrect Communication Packet  (Image not found)."},
    {17, "There is a Port conflict. Check the ports."},
    {18, "Panel does not have the firmware loaded.  \nPlease load the panel with latest firmware."},
    {19, "Incorrect Communication Packet  (Protection error)."},
    {20, "Incorrect Communication Packet  (Incorrect password)."},
    {21, "Incorrect Communication Packet  (Error in INIT)."},
    {23, "Incorrect Communication Packet  (ERR MSG ECHOED)."},
    {24, "File System Error."},
    {30, "Lanvik dll not initialized."},
    {31, "Invalid argument type."},
    {32, "Unable to create thread."},
    {33, "Unable to close communication port."},
    {34, "Lanvik Dll not loaded."},
    {35, "Error in transmitting data."},
    {36, "Error C01_1:  Unable to open communication port."},
    {37, "Error C01_3:  communication port is being used by some other application, Access denied."},
    {39, "Error C01_5:  Unable to Connect to host device.\nPlease check the cable and connection."},
    {100, "The starting address does not match."},
    {101, "Error reading driver or hex file."},
    {212, "User aborted communication."},
};

constexpr const char* kUnknownError =
    "Error C01_4:  Unknown communication error. Please check the cable and connection.";

}  // namespace

CCommInterface::CCommInterface(std::string ipText, std::int32_t port)
    : CCommInterface(std::move(ipText), port, CSerialComm())
{
}

CCommInterface::CCommInterface(std::string ipText, std::int32_t port, CSerialComm transport)
    : m_strIP(std::move(ipText)), m_nPort(port), m_serialComm(std::move(transport))
{
    // This member is static, so constructing any channel sets the application type for every
    // CSerialComm in the process.
    CSerialComm::m_enumAppType = COM_APP_DEFAULT;
}

CCommInterface::~CCommInterface()
{
    m_serialComm.CloseComPort();
    m_serialComm.EthernetClose();
    m_bConfigured = false;
}

std::string CCommInterface::ErrorMessage(std::uint32_t error)
{
    for (const ErrorEntry& e : kErrorTable)
        if (e.code == error) return e.message;
    return {};
}

// Builds the text from the message, the command if there is one, and the code line. Error 24 on
// command 143 gives "File System Error.", "Command: 143" and "Error Code: 24" on separate lines. A
// command of 0 means that no request was involved.
void CCommInterface::SetCommError(std::uint32_t error, std::uint8_t code)
{
    std::string message = ErrorMessage(error);
    if (message.empty()) {
        // Only a code missing from the table gets here; the system's own error text is preferred,
        // and the general message serves when the system reports none.
        const int system = dorrel::GetLastSystemError();
        message = system != 0 ? std::string(std::strerror(system)) : std::string(kUnknownError);
    }
    std::string codeLine = "Error Code: " + std::to_string(error);
    if (!m_serialComm.GetErrorDetail().empty()) codeLine += "\n" + m_serialComm.GetErrorDetail();
    // The detail belongs to this failure alone; left in place, it would be appended to the next
    // one too.
    m_serialComm.ClearErrorDetail();
    if (code != 0) message += "\nCommand: " + std::to_string(code);
    m_strError = message + "\n" + codeLine;
    m_nLastError = error;
    ++m_nFailures;
}

bool CCommInterface::LastFailureWasSilence() const
{
    using namespace dorrel;
    // The code stays after later exchanges succeed, so this describes the last failure and not the
    // present state of the link.
    return m_nFailures > 0 && (m_nLastError == kErrTimeOut || m_nLastError == kErrTransmit ||
                               m_nLastError == kErrConnect || m_nLastError == kErrOpenPort);
}

bool CCommInterface::ProcessMsgCode(std::uint8_t code, std::span<const std::uint8_t> data,
                                    std::span<std::uint8_t> reply, std::uint32_t& replyLen)
{
    // The address is handed over once, before the first exchange; the flag also tells
    // CheckNothingUnasked whether there was any exchange.
    if (!m_bConfigured) {
        m_serialComm.SetCommModeToEthernetCE();
        m_serialComm.SetIPAndPort(m_strIP, m_nPort);
        m_bConfigured = true;
    }
    replyLen = 0;
    const std::uint32_t result = m_serialComm.ProccessMsgCode_NoThread(code, false, data, reply, &replyLen);
    if (result == 0) return true;
    SetCommError(result, code);
    return false;
}

bool CCommInterface::CheckNothingUnasked()
{
    // Before the first request the transport has not been set up, so there is nothing to check.
    if (!m_bConfigured) return true;
    const std::uint32_t result = m_serialComm.CheckNothingUnasked();
    if (result == 0) return true;
    SetCommError(result, 0);
    return false;
}

bool CCommInterface::ReadDeviceInfo()
{
    return ReadDeviceInfo(GetDeviceInfo());
}

bool CCommInterface::CheckDeviceType()
{
    return CheckDeviceType(GetDeviceInfo());
}

bool CCommInterface::ReadDeviceInfo(DEVICE_INFO& info)
{
    // Clearing the type first means a failed exchange leaves type 0, not the type of a panel
    // identified earlier; the other bytes keep their old values until a reply arrives.
    info.bytes[DEVICE_INFO::kTypeOffset] = 0;
    std::array<std::uint8_t, kIdentityReplyCapacity> reply{};
    std::uint32_t replyLen = 0;
    if (!ProcessMsgCode(kIdentityMessage, {}, reply, replyLen)) return false;
    // A reply shorter than the block leaves zeros behind it instead of bytes from an earlier
    // panel, and a longer one is cut to the block's size.
    info.bytes.fill(0);
    const std::size_t n = std::min<std::size_t>(replyLen, DEVICE_INFO::kSize);
    std::copy_n(reply.begin(), n, info.bytes.begin());
    return true;
}

bool CCommInterface::CheckDeviceType(DEVICE_INFO& info)
{
    if (!ReadDeviceInfo(info)) return false;
    const std::uint8_t t = info.Type();
    if (t == 0) return false;
    bool a = IsInDeviceSetA(t);
    bool b = IsInDeviceSetB(t);
    bool accepted = false;
    // Types in set N must also pass a firmware test against 'i' 11. When the comparison gives 0,
    // build 39 is rejected and build 40 passes if the type is in set A or B; a positive result
    // passes on the sets alone, and a negative one is rejected.
    if (IsInDeviceSetN(t)) {
        const int c = CompareFirmwareVersion(info.FirmwareLetter(), info.FirmwareNumber(), 'i', 11);
        if (c == 0 && info.Build() < 40) a = b = false;
        if (c >= 0) accepted = a || b;
    } else {
        accepted = a || b;
    }
    // Type 186 is accepted whatever the sets and the firmware test say.
    if (accepted || t == 186) return true;
    // The exchange itself succeeded, so only the text is set; the failure count and the last error
    // code stay as they were.
    m_strError = "Error: Device Type Mismatch";
    return false;
}
