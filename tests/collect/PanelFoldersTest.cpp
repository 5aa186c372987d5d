#include "collect/PanelFolders.h"

#include <gtest/gtest.h>

namespace {

CNameIpRec Panel(std::string name, std::uint8_t last, std::int32_t port = CNameIpRec::kDefaultPort)
{
    return CNameIpRec(std::move(name), {10, 0, 0, last}, port);
}

}  // namespace

TEST(PanelFolders, AwkwardNamesBecomeOneSafeFolderEach)
{
    struct Case {
        std::vector<CNameIpRec> panels;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {{Panel("Press 4", 1), Panel("Oven", 2)}, {"Press 4", "Oven"}},
        {{Panel("../up", 1), Panel("a/b\\c:d", 2), Panel("tab\there\x7F", 3)}, {".._up", "a_b_c_d", "tab_here_"}},
        {{Panel("", 1), Panel(".", 2), Panel("..", 3, 502)}, {"10.0.0.1", "10.0.0.2", "10.0.0.3 port 502"}},
        // Duplicate names, also in another letter case, are told apart by their address.
        {{Panel("Press", 1), Panel("PRESS", 2, 10002), Panel("Oven", 3)},
         {"Press (10.0.0.1)", "PRESS (10.0.0.2 port 10002)", "Oven"}},
        // The same panel under names that only unsafe characters set apart.
        {{Panel("a/b", 1), Panel("a:b", 1)}, {"a_b (10.0.0.1)", "a_b (10.0.0.1) (2)"}},
        // A name that is an address, and a panel without a name at that address.
        {{Panel("10.0.0.1", 1), Panel("", 1, 10002), Panel("", 1)}, {"10.0.0.1", "10.0.0.1 port 10002", "10.0.0.1 (2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.front());
        EXPECT_EQ(PanelFolderNames(c.panels), c.folders);
    }
}
