/*
 * Identifies a panel and reports failures for the card commands, passing the panel's texts through
 * TerminalText before they reach standard error.
 */
#include "cli/Panel.h"

#include "card/CardFileAccess.h"
#include "cli/TerminalText.h"
#include "link/CommInterface.h"

#include <cstdio>

namespace qorfm {

bool IdentifyPanel(CCommInterface& comm)
{
    if (comm.CheckDeviceType()) return true;
    const std::string text = comm.GetErrorText();
    std::fprintf(stderr, "%s\n",
                 text.empty() ? "The panel did not identify itself." : TerminalText(text, LineBreaks::Keep).c_str());
    return false;
}

void PrintFailure(const CCommInterface& comm, const CCardFileAccess& card)
{
    // Either text may be empty and is then left out, so a failure without texts prints nothing.
    for (const std::string& text : {comm.GetErrorText(), card.GetErrorText()})
        if (!text.empty()) std::fprintf(stderr, "%s\n", TerminalText(text, LineBreaks::Keep).c_str());
}

}  // namespace qorfm
