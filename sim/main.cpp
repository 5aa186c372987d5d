// qor-panel-sim: an emulated operator panel that serves a folder as its memory card.

#include "dorrel/PanelServer.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "sim/LogGrower.h"
#include "sim/SimOptions.h"
#include "sim/tftp/TftpServer.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    qorsim::SimOptions o;
    std::string error;
    if (!qorsim::ParseSimOptions(args, o, error)) {
        std::fprintf(stderr, "qor-panel-sim: %s\n%s", error.c_str(), qorsim::SimUsage());
        return 2;
    }

    // Signals stay blocked (also in the server's threads) except inside sigsuspend.
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &previous);

    qorsim::CardFolder card(o.card);
    dorrel::PanelServer panel(qorsim::MakeCardHandlerFactory(card, o.identity, o.cardFaults), o.faults);
    if (!panel.Start(o.listen, o.port, error)) {
        std::fprintf(stderr, "qor-panel-sim: %s\n", error.c_str());
        return 1;
    }
    // TFTP's port 69 needs root: without an explicit --tftp-port the panel runs without it.
    qorsim::TftpServer tftp(o.card);
    bool serveTftp = o.tftpPort != 0;
    if (serveTftp && !tftp.Start(o.listen, o.tftpPort, error)) {
        std::fprintf(stderr, "qor-panel-sim: TFTP: %s\n", error.c_str());
        if (o.tftpPortGiven) return 1;
        serveTftp = false;
    }
    if (serveTftp)
        std::printf("listening on %s:%u, tftp on %s:%u\n", o.listen.c_str(), panel.GetPort(), o.listen.c_str(),
                    tftp.GetPort());
    else
        std::printf("listening on %s:%u\n", o.listen.c_str(), panel.GetPort());
    std::fflush(stdout);

    // Started after the signals were blocked, so that its thread leaves them to sigsuspend.
    std::unique_ptr<qorsim::LogGrower> grower;
    if (!o.growLog.empty()) {
        grower = std::make_unique<qorsim::LogGrower>(o.card / o.growLog, o.growEvery);
        grower->Start([](const std::string& reason) {
            std::fprintf(stderr, "qor-panel-sim: the log grows no more: %s\n", reason.c_str());
        });
    }

    while (!g_stop) sigsuspend(&previous);
    if (grower) grower->Stop();
    tftp.Stop();
    panel.Stop();
    return 0;
}
