#include "views/ViewerPages.h"

#include "views/FileDataFiltersPage.h"
#include "views/FileDataPage.h"
#include "views/FileDataChartPage.h"
#include "views/FileDataReadPage.h"

std::vector<std::unique_ptr<CViewerPage>> MakeViewerPages(CDataLogFile& file, qor::IPromptService& prompts)
{
    std::vector<std::unique_ptr<CViewerPage>> pages;
    pages.push_back(std::make_unique<CFileDataReadPage>(&file, prompts));
    pages.push_back(std::make_unique<CFileDataFiltersPage>(&file, prompts));
    pages.push_back(std::make_unique<CFileDataPage>(&file, prompts));
    pages.push_back(std::make_unique<CFileDataChartPage>(&file));
    return pages;
}
