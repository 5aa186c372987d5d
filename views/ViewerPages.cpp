#include "views/ViewerPages.h"

#include "views/FileDataChartPage.h"
#include "views/FileDataReadPage.h"

std::vector<std::unique_ptr<CViewerPage>> MakeViewerPages(CDataLogFile& file, qor::IPromptService& prompts)
{
    std::vector<std::unique_ptr<CViewerPage>> pages;
    pages.push_back(std::make_unique<CFileDataReadPage>(&file, prompts));
    // Filters and Data View come between these two.
    pages.push_back(std::make_unique<CFileDataChartPage>(&file));
    return pages;
}
