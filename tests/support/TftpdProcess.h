#pragma once
// tftpd-hpa (in.tftpd) serving a folder on ADDRESS:69, started for one test and always
// stopped with it. The constructor throws with the reason when the server cannot start.

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace qortest {

class TftpdProcess {
public:
    TftpdProcess(const std::string& address, const std::filesystem::path& root);
    ~TftpdProcess();
    TftpdProcess(const TftpdProcess&) = delete;
    TftpdProcess& operator=(const TftpdProcess&) = delete;

private:
    void Stop();

    pid_t m_pid = -1;
};

}  // namespace qortest
