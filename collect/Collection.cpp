/*
 * Collects from a list of panels with several worker threads. Repeated panels are dropped, the
 * rest are grouped by address and port, and each worker takes whole groups. The workers share the
 * group counter, the stop flag and the observer, which is therefore called from several threads at
 * once; each result is written by one worker, so results needs no lock.
 */
#include "collect/Collection.h"

#include "collect/PanelFolders.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

CCollection::CCollection(COLLECT_OPTIONS options, ICollectObserver& observer, const std::atomic<bool>& stop,
                         CFileTransfer::ChannelFactory makeChannel, IUdpSockets& sockets)
    : m_options(std::move(options)),
      m_observer(observer),
      m_stop(stop),
      m_makeChannel(std::move(makeChannel)),
      m_sockets(sockets)
{
}

std::vector<PANEL_COLLECTION> CCollection::Run(std::span<const CNameIpRec> panels)
{
    std::vector<CNameIpRec> unique;
    for (const CNameIpRec& panel : panels)
        if (std::none_of(unique.begin(), unique.end(), [&](const CNameIpRec& u) { return u.IsSame(panel); }))
            unique.push_back(panel);

    const std::vector<std::string> folders = PanelFolderNames(unique);
    std::vector<PANEL_COLLECTION> results(unique.size());
    // The panels of one address and port, in list order; groups in the order they first appear.
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::pair<std::string, std::int32_t>, std::size_t> groupOf;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        results[i].panel = unique[i];
        results[i].folder = m_options.to / folders[i];
        // groups.size() is the index a new group will get; for a known address try_emplace leaves
        // the stored index alone.
        const auto [it, added] = groupOf.try_emplace({unique[i].GetIpText(), unique[i].m_nPort}, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }

    std::atomic<std::size_t> nextGroup{0};
    const auto work = [&](int slot) {
        CPanelCollector collector(m_options, m_stop, m_observer, slot, m_makeChannel, m_sockets);
        // The atomic increment hands each index to one worker only.
        for (std::size_t g = nextGroup++; g < groups.size() && !m_stop.load(); g = nextGroup++)
            for (const std::size_t i : groups[g])
                if (!m_stop.load()) collector.Collect(results[i]);
    };
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_options.nJobs, 1)), groups.size());
    {
        // jthread joins in its destructor, so this block ends only when the workers are done with
        // results.
        std::vector<std::jthread> threads;
        for (std::size_t slot = 0; slot < jobs; ++slot) threads.emplace_back(work, static_cast<int>(slot));
    }
    // Collect sets Ok at its start and gives a stopped panel a reason, so Cancelled without one
    // means it never ran.
    for (PANEL_COLLECTION& result : results)
        if (result.result == PanelResult::Cancelled && result.reason.empty()) result.reason = "Not started.";
    return results;
}
