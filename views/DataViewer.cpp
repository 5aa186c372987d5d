#include "views/DataViewer.h"

#include "card/CardFileAccess.h"
#include "datalog/DataLogSource.h"
#include "datalog/LocalDataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/DialogView.h"
#include "dialog/PromptService.h"
#include "resources/ViewerTemplates.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

namespace {

// Opens `name` through `source` and runs the viewer, titled with `shownName` and showing
// `location` (if any) on its Read Data page, modally over `owner`; a file that does not open
// shows the reader's message instead.
void RunViewer(qor::IDialogView& owner, IDataLogSource& source, std::string_view name, std::string_view shownName,
               std::string location, qor::IPromptService& prompts)
{
    CViewerSession session(&source);
    session.SetLocation(std::move(location));
    CDataLogFile& reader = session.Reader();
    if (!reader.Open(name)) {
        prompts.ShowMessage(reader.GetErrorText(), qor::MessageIcon::Error);
        return;
    }
    CFileDataSheet sheet("Data from " + std::string(shownName), MakeViewerPages(session, prompts));
    owner.RunModal(qor::FileDataSheetTemplate(), sheet);
}

}  // namespace

void ViewDataLogFile(qor::IDialogView& owner, CCommInterface& channel, std::string_view fileName,
                     qor::IPromptService& prompts)
{
    CCardFileAccess card(&channel);
    CCardDataLogSource source(card);
    RunViewer(owner, source, fileName, fileName, {}, prompts);
}

void ViewLocalDataLogFile(qor::IDialogView& owner, const std::filesystem::path& file, qor::IPromptService& prompts)
{
    CLocalDataLogSource source;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    RunViewer(owner, source, file.string(), file.filename().string(), (error ? file : absolute).string(), prompts);
}
