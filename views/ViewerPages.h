#pragma once
// The pages of the data viewer, in the order of their tabs, for one viewed file. Each page is
// a behaviour of its own on its own template; a page joins the viewer here.

#include "views/ViewerPage.h"

#include <memory>
#include <vector>

namespace qor {
class IPromptService;
}

// Both outlive the pages.
std::vector<std::unique_ptr<CViewerPage>> MakeViewerPages(CViewerSession& session, qor::IPromptService& prompts);
