#pragma once
// The window the program runs until the file manager window takes its place: the panel list
// of the run, the Panel List Manager (opened by itself when the list is empty), a check that
// the chosen panel answers, About and Help.

#include "resources/DialogBehaviour.h"

class CAppShell;
class CNameIpRec;

class CStartWindowDlg final : public qor::CDialogBehaviour {
public:
    static constexpr int kDeferredLoad = 0x7EE;

    explicit CStartWindowDlg(CAppShell& shell) : m_shell(shell) {}

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override;
    void OnDeferred(int code) override;
    void OnListNotify(int id, const qor::ListNotify& notify) override;

private:
    void FillPanelList(int select);
    void OnPanelListManager();
    void CheckPanel(int index);

    CAppShell& m_shell;
};
