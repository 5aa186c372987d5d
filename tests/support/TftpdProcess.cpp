/*
 * Runs the system's TFTP server as a child process for the lifetime of one object. The constructor
 * checks that the program exists and the port is free, forks and executes it, then waits until the
 * kernel lists its socket, so a test can send as soon as the object exists. Stop, used by the
 * destructor and by a failed start, ends the child and reaps it; m_pid is -1 whenever there is no
 * child to stop.
 */
#include "tests/support/TftpdProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qortest {

namespace {

constexpr const char* kServer = "/usr/sbin/in.tftpd";

// Whether the kernel lists a UDP socket bound to exactly address:port.
bool IsBound(const in_addr& address, std::uint16_t port)
{
    char want[32];
    std::snprintf(want, sizeof want, "%08X:%04X", address.s_addr, port);
    std::ifstream table("/proc/net/udp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        if (fields >> slot >> local && local == want) return true;
    }
    return false;
}

// Fails early, with the likely cause, when the port is already taken.
void CheckPortFree(const in_addr& address, const std::string& text)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    a.sin_port = htons(69);
    const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    // Saved at once, because close may overwrite errno before the message is built.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw std::runtime_error("UDP " + text + ":69 is not free (" + std::strerror(error) +
                                 "); a TFTP daemon listening on 0.0.0.0:69 blocks every loopback address: "
                                 "stop it (systemctl stop tftpd-hpa) to run these tests");
}

}  // namespace

TftpdProcess::TftpdProcess(const std::string& address, const std::filesystem::path& root)
{
    if (::access(kServer, X_OK) != 0)
        throw std::runtime_error(std::string(kServer) + " is missing: scripts/install-deps.sh installs tftpd-hpa");
    in_addr bindAddress{};
    if (::inet_pton(AF_INET, address.c_str(), &bindAddress) != 1) throw std::runtime_error("bad address " + address);
    CheckPortFree(bindAddress, address);

    const std::string listen = address + ":69";
    const std::string folder = root.string();
    // The log goes into the parent of the served folder, so it does not show up among the files a
    // test serves. A failed start reads it back for its message.
    const std::filesystem::path log = root.parent_path() / "in.tftpd.log";
    const std::string logText = log.string();
    // Built before the fork, so the child has only system calls left to make. The strings it
    // points into live until the constructor ends.
    std::vector<const char*> argv = {kServer, "--foreground", "--address", listen.c_str(), "--secure",
                                     folder.c_str(), nullptr};
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (m_pid == 0) {
        // The server dies with the test process, even when the test process crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl, and then the death signal would never
        // come. A changed parent id shows that, and the child leaves.
        if (::getppid() != parent) ::_exit(127);
        const int fd = ::open(logText.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Without a log the server still starts and keeps the inherited output.
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        ::execv(kServer, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A successful fork does not mean that the port is open yet, and a request sent too early
    // would be lost.
    while (!IsBound(bindAddress, 69)) {
        int status = 0;
        const bool exited = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        // The child has been reaped here, so its id may be given to another process; -1 keeps Stop
        // from signalling it.
        if (exited) m_pid = -1;
        if (exited || std::chrono::steady_clock::now() > deadline) {
            // No destructor runs after a throwing constructor, so a child still alive at the
            // deadline is ended here.
            Stop();
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            throw std::runtime_error("in.tftpd did not start on " + listen + ": " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TftpdProcess::~TftpdProcess()
{
    Stop();
}

void TftpdProcess::Stop()
{
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    // 0 means that the child still runs. Its id, once reaped, or -1 ends the loop. After 3 s
    // SIGKILL follows, and a blocking wait leaves no zombie.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}

}  // namespace qortest
