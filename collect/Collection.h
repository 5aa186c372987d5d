#pragma once
// Collecting from every panel of a panel list, several panels at the same time.

#include "collect/PanelCollector.h"

#include <atomic>
#include <span>
#include <vector>

class CCollection {
public:
    // `stop` ends the work after the current blocks; panels not started by then stay cancelled.
    CCollection(COLLECT_OPTIONS options, ICollectObserver& observer, const std::atomic<bool>& stop,
                CFileTransfer::ChannelFactory makeChannel = {}, IUdpSockets& sockets = SystemUdpSockets());

    // Collects from each panel into its folder under the options' folder (PanelFolderNames),
    // up to nJobs panels at a time, each on a thread of its own. A panel listed again (IsSame)
    // is collected once; entries for one address and port are collected one after the other,
    // so that a panel never has two of our channels at once. The results are in list order.
    std::vector<PANEL_COLLECTION> Run(std::span<const CNameIpRec> panels);

private:
    COLLECT_OPTIONS m_options;
    ICollectObserver& m_observer;
    const std::atomic<bool>& m_stop;
    CFileTransfer::ChannelFactory m_makeChannel;
    IUdpSockets& m_sockets;
};
