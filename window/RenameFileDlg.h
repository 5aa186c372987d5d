#pragma once
// The rename dialog: shows the old name, takes a new one and checks it against the card's
// listing and the card's short-name rules before it closes with OK.

#include "dialog/DialogBehaviour.h"

#include <string>
#include <string_view>

class CDirData;

namespace qor {
class IPromptService;
}

class CRenameFileDlg final : public qor::CDialogBehaviour {
public:
    CRenameFileDlg(qor::IPromptService& prompts, std::string fileName, const CDirData* pDirData);

    // 1 to 12 bytes, at most 8 before the first dot, none of " * + , / : ; < = > ? [ \ ] |
    // and no control character.
    static bool IsValidFileName(std::string_view name);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override;

    // The old name while the dialog runs, the new one once it ends with OK.
    std::string m_strFileName;
    const CDirData* m_pDirData;

private:
    void OnOK();
    void Refuse(const char* message, bool errorIcon);

    qor::IPromptService& m_prompts;
};
