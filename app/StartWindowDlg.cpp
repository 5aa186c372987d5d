/*
 * Runs the start window. Opening it restores the last connected panel, fills the list and posts a
 * deferred step that opens the manager if the list is empty. A double click on a row, or a choice
 * made in the manager, leads to CheckPanel, which asks the panel for its type and, when it
 * answers, saves it as the last connected one. Rows and the shell's panel list share their
 * indexes, so FillPanelList must follow a change to that list.
 */
#include "app/StartWindowDlg.h"

#include "app/AboutDlg.h"
#include "app/AppShell.h"
#include "app/HelpTopics.h"
#include "app/ProgramLoader.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "panels/IPAddressSelectionDlg.h"
#include "resources/AppTemplates.h"
#include "resources/PanelListTemplates.h"
#include "resources/PromptService.h"

#include <string>

using namespace qor::start_ids;

void CStartWindowDlg::OnInitDialog()
{
    qor::IDialogView& view = View();
    view.SetTitle(m_shell.GetBaseTitle());
    view.InsertColumn(kPanels, 0, {"#", 25});
    view.InsertColumn(kPanels, 1, {"Name", 120});
    view.InsertColumn(kPanels, 2, {"IP Address", 100});
    view.InsertColumn(kPanels, 3, {"Port #", 50});

    CNameIpRec last;
    // This may add the last panel to the shell's list, so it has to precede both the search and
    // the filling of the rows.
    m_shell.LoadSettings(&last);
    int select = -1;
    for (int i = 0; i < m_shell.m_panelList.GetCount() && select < 0; ++i)
        if (m_shell.m_panelList.GetAt(i)->IsSame(last)) select = i;
    FillPanelList(select);
    view.SetText(kListFile, "Panel list: " + m_shell.GetPanelListPath().string());
    view.PostDeferred(kDeferredLoad);
}

void CStartWindowDlg::OnCommand(int id)
{
    switch (id) {
    case kPanelListManager:
        OnPanelListManager();
        break;
    case kAbout: {
        CAboutDlg about(m_shell.Loader().GetVersion());
        View().RunModal(qor::AboutTemplate(), about);
        break;
    }
    case qor::kIdHelp:
        OnHelp();
        break;
    default:
        CDialogBehaviour::OnCommand(id);
        break;
    }
}

void CStartWindowDlg::OnHelp()
{
    m_shell.Prompts().ShowHelpTopic(help_topic::kMainWindow);
}

void CStartWindowDlg::OnDeferred(int code)
{
    if (code == kDeferredLoad && m_shell.m_panelList.IsEmpty()) OnPanelListManager();
}

void CStartWindowDlg::OnListNotify(int id, const qor::ListNotify& notify)
{
    if (id == kPanels && notify.event == qor::ListEvent::DoubleClick && notify.row >= 0) CheckPanel(notify.row);
}

void CStartWindowDlg::FillPanelList(int select)
{
    qor::IDialogView& view = View();
    view.DeleteAllRows(kPanels);
    for (int i = 0; i < m_shell.m_panelList.GetCount(); ++i) {
        const CNameIpRec& panel = *m_shell.m_panelList.GetAt(i);
        // The first column counts from 1 while indexes count from 0: the panel at index 0 shows
        // "1".
        const int row = view.InsertRow(kPanels, i, std::to_string(i + 1));
        view.SetCell(kPanels, row, 1, panel.m_strName);
        view.SetCell(kPanels, row, 2, panel.GetIpText());
        view.SetCell(kPanels, row, 3, std::to_string(panel.m_nPort));
    }
    // A select of -1, or one past the last row, leaves the rows without a new selection.
    if (select >= 0 && select < view.GetRowCount(kPanels)) {
        view.SelectRow(kPanels, select, true);
        view.SetFocusedRow(kPanels, select);
        view.EnsureRowVisible(kPanels, select);
    }
}

void CStartWindowDlg::OnPanelListManager()
{
    CIPAddressSelectionDlg manager(m_shell.Prompts());
    // The manager works on its own list, which is taken back however the dialog ends; only the
    // choice of a panel depends on OK. The copy back must come before FillPanelList and
    // CheckPanel, as both look up the shell's list.
    manager.PanelList().CopyFrom(m_shell.m_panelList);
    const int result = View().RunModal(qor::PanelListManagerTemplate(), manager);
    m_shell.m_panelList.CopyFrom(manager.PanelList());
    const int chosen = result == qor::kIdOk ? manager.GetSelectedIndex() : -1;
    FillPanelList(chosen);
    if (chosen >= 0) CheckPanel(chosen);
}

void CStartWindowDlg::CheckPanel(int index)
{
    const CNameIpRec* panel = m_shell.m_panelList.GetAt(index);
    if (panel == nullptr) return;
    qor::IDialogView& view = View();
    view.SetText(kStatus, "Asking " + panel->GetIpText() + " ...");
    view.SetWaitCursor(true);
    // Repaints now because CheckDeviceType returns only once it has a result, and the status text
    // and wait cursor should be visible until then.
    view.Repaint();
    CCommInterface channel(panel->GetIpText(), panel->m_nPort);
    const bool answered = channel.CheckDeviceType();
    view.SetWaitCursor(false);
    if (!answered) {
        view.SetText(kStatus, "");
        // A check that fails without an error text just clears the status line.
        if (!channel.GetErrorText().empty())
            m_shell.Prompts().ShowMessage(channel.GetErrorText(), qor::MessageIcon::Error);
        return;
    }
    // Reached only after an answer, so a panel that fails the check does not replace the stored
    // one. SaveSettings leaves the panel list alone, which keeps the panel pointer usable below.
    m_shell.SaveSettings(panel);
    view.SetText(kStatus, "Panel " + panel->GetIpText() + ":" + std::to_string(panel->m_nPort) +
                              " answered: type " + std::to_string(GetDeviceInfo().Type()) + ".");
}
