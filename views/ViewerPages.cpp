/*
 * Builds the pages of the data viewer, all on one session and one prompt service, neither of which
 * they own. The order of the push_back calls is the order of the tabs.
 */
#include "views/ViewerPages.h"

#include "views/FileDataChartPage.h"
#include "views/FileDataFiltersPage.h"
#include "views/FileDataPage.h"
#include "views/FileDataReadPage.h"

std::vector<std::unique_ptr<CViewerPage>> MakeViewerPages(CViewerSession& session, qor::IPromptService& prompts)
{
    std::vector<std::unique_ptr<CViewerPage>> pages;
    pages.push_back(std::make_unique<CFileDataReadPage>(&session, prompts));
    pages.push_back(std::make_unique<CFileDataFiltersPage>(&session, prompts));
    pages.push_back(std::make_unique<CFileDataPage>(&session, prompts));
    pages.push_back(std::make_unique<CFileDataChartPage>(&session, prompts));
    return pages;
}
