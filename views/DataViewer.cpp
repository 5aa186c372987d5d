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

void ViewDataLogFile(qor::IDialogView& owner, CCommInterface& channel, std::string_view fileName,
                     qor::IPromptService& prompts)
{
    CCardFileAccess card(&channel);
    CCardDataLogSource source(card);
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    if (!file.Open(fileName)) {
        prompts.ShowMessage(file.GetErrorText(), qor::MessageIcon::Error);
        return;
    }
    CFileDataSheet sheet("Data from " + file.GetPath(), MakeViewerPages(session, prompts));
    owner.RunModal(qor::FileDataSheetTemplate(), sheet);
}

void ViewLocalDataLogFile(qor::IDialogView& owner, const std::filesystem::path& file, qor::IPromptService& prompts)
{
    CLocalDataLogSource source;
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    if (!reader.Open(file.string())) {
        prompts.ShowMessage(reader.GetErrorText(), qor::MessageIcon::Error);
        return;
    }
    CFileDataSheet sheet("Data from " + file.filename().string(), MakeViewerPages(session, prompts));
    owner.RunModal(qor::FileDataSheetTemplate(), sheet);
}
