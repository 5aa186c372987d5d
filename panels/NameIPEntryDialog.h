#pragma once
// The modeless entry dialog of the Panel List Manager: adds a panel (index -1) or edits the
// panel at an index of the manager's list, and follows the manager's selection.

#include "panels/NameIpRec.h"
#include "dialog/DialogBehaviour.h"

namespace qor {
class IPromptService;
}

class CIPAddressSelectionDlg;

class CNameIPEntryDialog final : public qor::CDialogBehaviour {
public:
    static constexpr int kHelpTopic = 10003;

    CNameIPEntryDialog(CIPAddressSelectionDlg& manager, qor::IPromptService& prompts, int index);

    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    // Reloads the fields from the manager's record at the index, or clears them for adding.
    void RefreshEntry();

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override;

private:
    void ApplyEntry();

    CIPAddressSelectionDlg& m_manager;
    qor::IPromptService& m_prompts;
    int m_nIndex;
    CNameIpRec m_record;
};
