/*
 * Converts a panel record to and from its line in the list file and compares records. ReadLine
 * takes a raw line from ReadRawLine, splits it at the bars and then splits the address at the
 * dots. WriteLine builds the address from the four bytes, not from the text kept when reading.
 */
#include "panels/NameIpRec.h"

#include "text/StringFields.h"

#include <utility>
#include <vector>

namespace {

// Longer lines are not panel records; they are skipped without being held in memory.
constexpr std::size_t kMaxLine = 64 * 1024;

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds A to Z alone; other bytes, such as those of accented letters, must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Reads one line; false when it was longer than kMaxLine.
bool ReadRawLine(std::istream& file, std::string& line)
{
    line.clear();
    std::streambuf* buf = file.rdbuf();
    bool fits = true;
    bool endedByLf = false;
    for (;;) {
        // Reading from the buffer bypasses the stream's state, so eofbit is set by hand below;
        // loops that test the stream rely on it to end. An overlong line is still consumed up to
        // its LF, so the next call starts on a fresh line.
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            file.setstate(std::ios::eofbit);
            break;
        }
        if (c == '\n') {
            endedByLf = true;
            break;
        }
        if (line.size() < kMaxLine)
            line.push_back(static_cast<char>(c));
        else
            fits = false;
    }
    // One CR is dropped, so a line ending in CR CR LF keeps the other, after the bar that closes
    // the port.
    if (endedByLf && !line.empty() && line.back() == '\r') line.pop_back();
    return fits;
}

}  // namespace

CNameIpRec::CNameIpRec(std::string name, const std::array<std::uint8_t, 4>& address, std::int32_t port)
    : m_strName(std::move(name)), m_ipAddress(address), m_nPort(port)
{
}

void CNameIpRec::Reset()
{
    m_strName.clear();
    m_ipAddress = {};
    m_nPort = kDefaultPort;
    m_strAddressText.clear();
}

std::string CNameIpRec::GetIpText() const
{
    return std::to_string(m_ipAddress[0]) + '.' + std::to_string(m_ipAddress[1]) + '.' +
           std::to_string(m_ipAddress[2]) + '.' + std::to_string(m_ipAddress[3]);
}

bool CNameIpRec::IsSame(const CNameIpRec& other) const
{
    return m_nPort == other.m_nPort && m_ipAddress == other.m_ipAddress && EqualNoCase(m_strName, other.m_strName);
}

void CNameIpRec::WriteLine(std::ostream& file) const
{
    // Needs a binary stream: text mode on Windows would expand the LF to CR LF.
    file << m_strName << '|' << GetIpText() << '|' << m_nPort << "|\r\r\n";
}

bool CNameIpRec::ReadLine(std::istream& file)
{
    std::string line;
    if (!ReadRawLine(file, line) || line.empty()) return false;

    std::vector<std::string> fields;
    if (SplitString(line, "|", fields) < 3) return false;
    m_strName = fields[0];

    m_strAddressText = fields[1];
    std::vector<std::string> parts;
    if (SplitString(fields[1], ".", parts) < 4) return false;
    // Keeps the low eight bits instead of rejecting the line: a part read as 300 becomes 44, and
    // -1 becomes 255.
    for (std::size_t i = 0; i < 4; ++i)
        m_ipAddress[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(ReadLenientInt(parts[i])) & 0xFFu);
    m_nPort = ReadLenientInt(fields[2]);
    return true;
}
