#pragma once
// The Panel List Manager: keeps a working copy of the panel list, edits it through Quick Add,
// Delete and the modeless entry dialog, and hands back the panel the user connects to.

#include "panels/NameIpRecInfo.h"
#include "dialog/DialogBehaviour.h"

#include <memory>

namespace qor {
class IPromptService;
}

class CNameIPEntryDialog;

class CIPAddressSelectionDlg final : public qor::CDialogBehaviour {
public:
    static constexpr int kHelpTopic = 10002;

    explicit CIPAddressSelectionDlg(qor::IPromptService& prompts);
    ~CIPAddressSelectionDlg() override;

    // The working copy: filled by the caller before the run, read back after it.
    CNameIpRecInfo& PanelList() { return m_panelList; }
    const CNameIpRecInfo& PanelList() const { return m_panelList; }
    // The list index chosen by Connect, or -1.
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    // The open entry dialog, or nullptr.
    CNameIPEntryDialog* EntryDialog() const { return m_pEntryDlg.get(); }

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override;
    void OnListNotify(int id, const qor::ListNotify& notify) override;

    // What the entry dialog does to the list.
    void AppendRecord(const CNameIpRec& record);
    void ReplaceRecord(int index, const CNameIpRec& record);
    // Closes and forgets the entry dialog. Called by the entry dialog as its last act.
    void CloseEntryDialog();

private:
    void UpdateButtons();
    void SetRow(const CNameIpRec& record, int row);
    void RenumberRows(int first);
    void ShowEntryDialog(int index);
    void FollowSelection(bool open);
    bool QuickAdd();
    void DeleteSelected();
    void Connect();
    void End(int result);

    qor::IPromptService& m_prompts;
    CNameIpRecInfo m_panelList;
    // The entry dialog's window is released before its behaviour.
    std::unique_ptr<CNameIPEntryDialog> m_pEntryDlg;
    std::unique_ptr<qor::IDialogView> m_pEntryView;
    int m_nSelectedIndex = -1;
};

// Shared by both dialogs.
inline constexpr const char* kInvalidAddressMessage = "Please enter a valid IP address.";
inline constexpr const char* kInvalidNameMessage =
    "A panel name cannot contain \"|\" or a line break.\nPlease change the name.";

// The name as typed, without leading and trailing white space.
std::string TrimName(std::string_view typed);
// A name that the panel list file can hold: no "|", no line break.
bool IsStorableName(std::string_view name);
