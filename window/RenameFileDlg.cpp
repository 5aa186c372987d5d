/*
 * Asks for a new name and ends with OK only when OnOK has accepted it; a refusal shows a message
 * and leaves the dialog open. The listing passed in is only read, to find names already in use,
 * and the rename itself is left to the caller. The caller should take m_strFileName as the new
 * name only after OK, because a name refused as invalid is stored there too.
 */
#include "window/RenameFileDlg.h"

#include "app/HelpTopics.h"
#include "card/DirData.h"
#include "resources/MainWindowTemplates.h"
#include "dialog/PromptService.h"
#include "window/RemoteText.h"

#include <algorithm>
#include <utility>

using namespace qor::rename_ids;

// The listing and the prompt service are not copied, so both must outlive the dialog.
CRenameFileDlg::CRenameFileDlg(qor::IPromptService& prompts, std::string fileName, const CDirData* pDirData)
    : m_strFileName(std::move(fileName)), m_pDirData(pDirData), m_prompts(prompts)
{
}

// LOG00001.CSV passes with 8 + 1 + 3 = 12 bytes. ABCDEFGHI.C has only 11 but fails, its dot being
// at index 9.
bool CRenameFileDlg::IsValidFileName(std::string_view name)
{
    constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
    if (name.empty() || name.size() > 12) return false;
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot > 8) return false;
    // Control characters are refused as well: no card file system takes them in a name.
    return std::none_of(name.begin(), name.end(), [kForbidden](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127 || kForbidden.find(c) != std::string_view::npos;
    });
}

void CRenameFileDlg::OnInitDialog()
{
    View().SetText(kOldName, ReadableName(m_strFileName));
    View().SetText(kNewName, "");
    View().SetFocus(kNewName);
}

void CRenameFileDlg::OnCommand(int id)
{
    switch (id) {
    case qor::kIdOk:
        OnOK();
        break;
    case qor::kIdHelp:
        OnHelp();
        break;
    default:
        CDialogBehaviour::OnCommand(id);
        break;
    }
}

void CRenameFileDlg::OnHelp()
{
    m_prompts.ShowHelpTopic(help_topic::kRenameDialog);
}

// Does not end OnOK by itself: each caller must return after it.
void CRenameFileDlg::Refuse(const char* message, bool errorIcon)
{
    m_prompts.ShowMessage(message, errorIcon ? qor::MessageIcon::Error : qor::MessageIcon::None);
    View().SetFocus(kNewName);
}

void CRenameFileDlg::OnOK()
{
    const std::string name = View().GetText(kNewName);
    if (name.empty()) {
        Refuse("Enter a file name.", false);
        return;
    }
    // Without a listing the search for duplicates is skipped and only the checks below apply.
    if (m_pDirData != nullptr)
        for (int i = 0; i < m_pDirData->GetCount(); ++i)
            if (EqualNoCase(m_pDirData->GetAt(i).m_strName, name)) {
                Refuse("File alredy exists.\nEnter a different file name.", true);
                return;
            }
    if (EqualNoCase(name, m_strFileName)) {
        Refuse("Enter a new file name.", true);
        return;
    }
    // Kept before the check, so that a later OK compares with this name.
    m_strFileName = name;
    if (!IsValidFileName(name)) {
        Refuse("Invalid File name.\nGive different name.", true);
        return;
    }
    View().EndDialog(qor::kIdOk);
}
