// qorfm: the command-line tool over the program's panel link.

#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: qorfm [--port N] IP identify\n", stderr);
    return 2;
}

const char* YesNo(bool b)
{
    return b ? "yes" : "no";
}

int Identify(const std::string& ip, int port)
{
    CCommInterface comm(ip, port);
    const bool supported = comm.CheckDeviceType();
    const DEVICE_INFO& info = GetDeviceInfo();
    if (!supported && info.Type() == 0) {
        const std::string text = comm.GetErrorText();
        std::fprintf(stderr, "%s\n", text.empty() ? "The panel did not identify itself." : text.c_str());
        return 1;
    }
    std::printf("type=%u firmware=%c%u build=%u supported=%s file-commands=%s file-access=%s datalog-view=%s\n",
                info.Type(), info.FirmwareLetter(), info.FirmwareNumber(), info.Build(), YesNo(supported),
                YesNo(UsesFileCommands()), YesNo(HasFileAccessCommands()), YesNo(SupportsDataLogView()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int port = 10001;
    std::size_t i = 0;
    if (i + 1 < args.size() && args[i] == "--port") {
        char* end = nullptr;
        errno = 0;
        const long p = std::strtol(args[i + 1].c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || p < 1 || p > 65535) return Usage();
        port = static_cast<int>(p);
        i += 2;
    }
    if (i + 2 > args.size()) return Usage();
    const std::string ip = args[i];
    const std::string command = args[i + 1];
    if (command == "identify" && i + 2 == args.size()) return Identify(ip, port);
    return Usage();
}
