#pragma once
// Shared steps of the qorfm card commands.

class CCardFileAccess;
class CCommInterface;

namespace qorfm {

// Identifies the panel as the main window does on connecting (CheckDeviceType), so that the
// capability queries answer for it. Prints why on stderr when the panel is not usable.
bool IdentifyPanel(CCommInterface& comm);

// A failed card operation: the channel's text, then the service's, on stderr.
void PrintFailure(const CCommInterface& comm, const CCardFileAccess& card);

}  // namespace qorfm
