#pragma once
// One panel of the panel list: a name, an IPv4 address and the port of its command channel,
// and its line in the panel list file.

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class CNameIpRec {
public:
    static constexpr std::int32_t kDefaultPort = 10001;

    CNameIpRec() = default;
    CNameIpRec(std::string name, const std::array<std::uint8_t, 4>& address, std::int32_t port);
    virtual ~CNameIpRec() = default;
    CNameIpRec(const CNameIpRec&) = default;
    CNameIpRec& operator=(const CNameIpRec&) = default;

    // Empty name, 0.0.0.0, the default port.
    void Reset();
    // "%d.%d.%d.%d" of the four bytes.
    std::string GetIpText() const;
    // Names equal ignoring letter case, equal ports and addresses.
    bool IsSame(const CNameIpRec& other) const;

    // The record's line: name|a.b.c.d|port| and the line end CR CR LF that the file has
    // always had.
    void WriteLine(std::ostream& file) const;
    // Reads the next line (up to LF, a CR before the LF dropped) and parses it; true when it
    // held a record. The name may change even when the address then fails to parse.
    bool ReadLine(std::istream& file);

    std::string m_strName;
    std::array<std::uint8_t, 4> m_ipAddress{};
    std::int32_t m_nPort = kDefaultPort;
    // The address as the panel list file gives it, before it was read leniently into
    // m_ipAddress; empty for a record not read from a file.
    std::string m_strAddressText;
};
