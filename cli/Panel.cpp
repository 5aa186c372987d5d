#include "cli/Panel.h"

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"

#include <cstdio>

namespace qorfm {

bool IdentifyPanel(CCommInterface& comm)
{
    if (comm.CheckDeviceType()) return true;
    const std::string text = comm.GetErrorText();
    std::fprintf(stderr, "%s\n", text.empty() ? "The panel did not identify itself." : text.c_str());
    return false;
}

void PrintFailure(const CCommInterface& comm, const CCardFileAccess& card)
{
    for (const std::string& text : {comm.GetErrorText(), card.GetErrorText()})
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace qorfm
