/*
 * Connects the duplicate-file question to its dialog controls. OnInitDialog fills the controls
 * from m_data, each radio button writes its action straight back into m_data, and OnOK lets
 * CheckDuplicateFileAnswer decide whether the dialog may close. As the action changes before OK, a
 * caller that gets false from RunDuplicateFileDialog should not take m_nAction as an answer.
 */
#include "transfer/DuplicateFileDlg.h"

#include "dialog/PromptService.h"
#include "resources/TransferTemplates.h"

using namespace qor::duplicate_ids;

CDuplicateFileDlg::CDuplicateFileDlg(DUPLICATE_FILE_DATA& data, qor::IPromptService& prompts)
    : m_data(data), m_prompts(prompts)
{
}

void CDuplicateFileDlg::OnInitDialog()
{
    View().SetText(kSourceFile, SourceFileText(m_data));
    View().SetText(kTargetFile, TargetFileText(m_data));
    View().SetText(kSkip, SkipActionText(m_data.m_strFileName));
    View().SetText(kOverwrite, OverwriteActionText(m_data.m_strFileName));
    View().SetText(kRename, RenameActionText(m_data.m_strFileName));
    switch (m_data.m_nAction) {
    case ACTION_OVERWRITE:
        View().SetCheck(kOverwrite, true);
        break;
    case ACTION_RENAME:
        View().SetCheck(kRename, true);
        break;
    // An action outside the enum is stored back as Skip, so that the data agrees with the button
    // shown as checked.
    default:
        m_data.m_nAction = ACTION_SKIP;
        View().SetCheck(kSkip, true);
        break;
    }
    // Runs after the switch because it reads the action that the switch may just have corrected.
    UpdateNewNameState();
    View().SetCheck(kApplyToNext, m_data.m_bApplyToNext);
}

void CDuplicateFileDlg::OnCommand(int id)
{
    switch (id) {
    case kSkip:
        OnSkip();
        break;
    case kOverwrite:
        OnOverwrite();
        break;
    case kRename:
        OnRename();
        break;
    // OK is caught here so that the checks run before the dialog ends; ids not listed go to the
    // base class.
    case qor::kIdOk:
        OnOK();
        break;
    default:
        CDialogBehaviour::OnCommand(id);
        break;
    }
}

void CDuplicateFileDlg::OnSkip()
{
    m_data.m_nAction = ACTION_SKIP;
    UpdateNewNameState();
}

void CDuplicateFileDlg::OnOverwrite()
{
    m_data.m_nAction = ACTION_OVERWRITE;
    UpdateNewNameState();
}

void CDuplicateFileDlg::OnRename()
{
    m_data.m_nAction = ACTION_RENAME;
    UpdateNewNameState();
}

void CDuplicateFileDlg::UpdateNewNameState()
{
    const bool enable = IsNewNameEnabled(m_data.m_nAction);
    View().Enable(kNewName, enable);
    View().Enable(kNewNameLabel, enable);
}

void CDuplicateFileDlg::OnOK()
{
    std::string message;
    // On a refusal the data keeps its name and flag, and the user's typed text stays in the box to
    // be corrected.
    if (!CheckDuplicateFileAnswer(m_data, View().GetText(kNewName), View().IsChecked(kApplyToNext), message)) {
        m_prompts.ShowMessage(message, qor::MessageIcon::None);
        View().SetFocus(kNewName);
        return;
    }
    View().EndDialog(qor::kIdOk);
}

bool RunDuplicateFileDialog(qor::IDialogView& owner, qor::IPromptService& prompts, DUPLICATE_FILE_DATA& data)
{
    CDuplicateFileDlg dialog(data, prompts);
    return owner.RunModal(qor::DuplicateFileTemplate(), dialog) == qor::kIdOk;
}
