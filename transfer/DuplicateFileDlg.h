#pragma once
// The duplicate-file dialog: asks what to do with a file whose target already exists (skip,
// overwrite, or copy under a new name) and whether the answer stands for the run's next
// conflicts. It works on the caller's DUPLICATE_FILE_DATA, which holds the answer once the
// dialog has closed with OK.

#include "dialog/DialogBehaviour.h"
#include "transfer/DuplicateFile.h"

namespace qor {
class IPromptService;
}

class CDuplicateFileDlg final : public qor::CDialogBehaviour {
public:
    CDuplicateFileDlg(DUPLICATE_FILE_DATA& data, qor::IPromptService& prompts);

    void OnInitDialog() override;
    void OnCommand(int id) override;

    void OnSkip();
    void OnOverwrite();
    void OnRename();
    // The new-name box and its label are enabled for Rename only.
    void UpdateNewNameState();
    // Closes with OK once the answer passes its checks; otherwise says why and stays open on
    // the new-name box.
    void OnOK();

private:
    DUPLICATE_FILE_DATA& m_data;
    qor::IPromptService& m_prompts;
};

// Runs the dialog modally over `owner`: true when it closed with OK (data holds the answer).
bool RunDuplicateFileDialog(qor::IDialogView& owner, qor::IPromptService& prompts, DUPLICATE_FILE_DATA& data);
