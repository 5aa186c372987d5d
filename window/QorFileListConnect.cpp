// Choosing a panel and connecting to it: the panel combo box (the connected panel in bold),
// Connect and Refresh, the window's title, the Panel List Manager, and the channel that every
// operation on the connected panel makes.

#include "window/QorFileListDlg.h"

#include "app/AppShell.h"
#include "link/CommInterface.h"
#include "panels/IPAddressSelectionDlg.h"
#include "resources/MainWindowTemplates.h"
#include "resources/PanelListTemplates.h"

using namespace qor::main_ids;

// A combo item leads through m_comboPanels to an index in the shell's panel list. A selection of
// -1, meaning none, gives null, so callers can pass the view's selection unchecked.
const CNameIpRec* CQorFileListDlg::PanelOfItem(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_comboPanels.size())) return nullptr;
    return m_shell.m_panelList.GetAt(m_comboPanels[static_cast<std::size_t>(item)]);
}

// Rebuilds the combo from the shell's panel list. The connected panel is selected if there is one,
// else pPreferred; when neither is found in the list, the selection stays at its old position.
void CQorFileListDlg::FillPanelCombo(const CNameIpRec* pPreferred)
{
    qor::IDialogView& view = View();
    // Read before the items are cleared, as the fallback when no wanted panel is found.
    int selection = view.GetSelection(kPanelCombo);
    view.ClearItems(kPanelCombo);
    m_comboPanels.clear();
    const CNameIpRec* wanted = m_pConnectedPanel ? m_pConnectedPanel.get() : pPreferred;
    int found = -1;
    for (int i = 0; i < m_shell.m_panelList.GetCount(); ++i) {
        const CNameIpRec& panel = *m_shell.m_panelList.GetAt(i);
        const std::string ip = panel.GetIpText();
        const std::string text = panel.m_strName.empty() ? ip : ip + " -  " + panel.m_strName;
        const int item = view.AddItem(kPanelCombo, text);
        // Pushed in step with AddItem, so that an item's position finds its panel in PanelOfItem.
        m_comboPanels.push_back(i);
        view.SetItemBold(kPanelCombo, item, false);
        // The first match wins when the list holds the same panel twice.
        if (found < 0 && wanted != nullptr && panel.IsSame(*wanted)) found = item;
    }
    if (found >= 0) {
        selection = found;
        if (m_pConnectedPanel) view.SetItemBold(kPanelCombo, found, true);
    }
    // With nothing selected before, the first item is taken. In an empty list even 0 is past the
    // end, so the selection becomes -1 and the button is disabled.
    if (selection < 0) selection = 0;
    // An index past the end selects nothing, as a list that shrank leaves it.
    if (selection >= view.GetItemCount(kPanelCombo)) selection = -1;
    view.SetSelection(kPanelCombo, selection);
    UpdateConnectButton();
}

// The bold mark stands for the connected panel: a bold item makes the button read Refresh, any
// other Get. Call this after each change of the selection or of the bold marks made in code.
void CQorFileListDlg::UpdateConnectButton()
{
    qor::IDialogView& view = View();
    const int selection = view.GetSelection(kPanelCombo);
    const CNameIpRec* panel = PanelOfItem(selection);
    if (panel == nullptr) {
        view.SetText(kConnect, "Get Files List");
        view.Enable(kConnect, false);
        return;
    }
    const char* verb = view.IsItemBold(kPanelCombo, selection) ? "Refresh" : "Get";
    view.SetText(kConnect, std::string(verb) + "\nFiles List From\n" + panel->GetIpText());
    view.Enable(kConnect, true);
}

std::unique_ptr<CCommInterface> CQorFileListDlg::MakeChannel(const CNameIpRec& panel) const
{
    return m_makeChannel(panel);
}

void CQorFileListDlg::OnConnect()
{
    const int selection = View().GetSelection(kPanelCombo);
    const CNameIpRec* listed = PanelOfItem(selection);
    if (listed == nullptr) return;
    const CNameIpRec panel = *listed;
    // The old connection goes first, so that a failed attempt leaves no connected panel, no bold
    // item and an empty file list.
    Disconnect();

    const std::unique_ptr<CCommInterface> channel = MakeChannel(panel);
    EnableControls(false);
    // The panel counts as connected, and is saved in the settings, only once the device check has
    // succeeded.
    if (channel->CheckDeviceType()) {
        View().SetItemBold(kPanelCombo, selection, true);
        m_pConnectedPanel = std::make_unique<CNameIpRec>(panel);
        m_shell.SaveSettings(m_pConnectedPanel.get());
        UpdateTitle();
        ListRemoteFiles(channel.get());
    } else {
        ShowError("", channel.get());
    }
    // Reads the bold mark, so it comes after both branches: Refresh after a connection, Get after
    // a failure.
    UpdateConnectButton();
    EnableControls(true);
}

// Puts the window in its unconnected state; there is no channel to close, as each operation makes
// its own. The order matters: UpdateTitle reads m_pConnectedPanel, and UpdateCommandButtons finds
// the emptied m_dirData and so disables the command buttons.
void CQorFileListDlg::Disconnect()
{
    qor::IDialogView& view = View();
    m_pConnectedPanel.reset();
    UpdateTitle();
    for (int item = 0; item < view.GetItemCount(kPanelCombo); ++item) view.SetItemBold(kPanelCombo, item, false);
    m_dirData.RemoveAll();
    RefillFileList();
    UpdateCommandButtons(true);
}

void CQorFileListDlg::UpdateTitle()
{
    qor::IDialogView& view = View();
    const std::string base = m_shell.GetBaseTitle();
    if (m_pConnectedPanel) {
        const std::string ip = m_pConnectedPanel->GetIpText();
        view.SetTitle(base + " : " + m_pConnectedPanel->m_strName + " [ IP - " + ip + " ]");
        view.SetText(kRemoteGroup, "Remote Panel Files:  [ IP - " + ip + " ]");
    } else {
        view.SetTitle(base);
        view.SetText(kRemoteGroup, "Remote Panel Files");
    }
}

void CQorFileListDlg::OnRefreshList()
{
    if (!m_pConnectedPanel) return;
    const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
    EnableControls(false);
    ListRemoteFiles(channel.get());
    EnableControls(true);
}

// The dialog edits a copy of the panel list. On OK with a panel chosen, that panel is connected at
// once, as if it had been picked in the combo and the button clicked.
void CQorFileListDlg::OnPanelListManager()
{
    CIPAddressSelectionDlg manager(m_shell.Prompts());
    manager.PanelList().CopyFrom(m_shell.m_panelList);
    const int result = View().RunModal(qor::PanelListManagerTemplate(), manager);
    // Taken over whatever the result, so the edits are kept even when the dialog is cancelled;
    // only the connecting below depends on OK.
    m_shell.m_panelList.CopyFrom(manager.PanelList());
    // Kept at once, so that the edits outlast a program that is killed.
    m_shell.SavePanelList();
    FillPanelCombo(nullptr);
    const int chosen = manager.GetSelectedIndex();
    // The dialog's index serves as a combo position because FillPanelCombo adds the panels in list
    // order.
    if (result != qor::kIdOk || chosen < 0 || chosen >= View().GetItemCount(kPanelCombo)) return;
    View().SetSelection(kPanelCombo, chosen);
    OnConnect();
}
