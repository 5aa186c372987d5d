/*
 * Edits one record in a private copy, m_record, and hands it to the manager when Apply is pressed.
 * The index selects the mode: -1 adds, zero or more edits that list entry. The manager owns this
 * object and calls SetIndex and then RefreshEntry when its selection moves; the index alone does
 * not update the fields.
 */
#include "panels/NameIPEntryDialog.h"

#include "panels/IPAddressSelectionDlg.h"
#include "resources/PanelListTemplates.h"
#include "dialog/PromptService.h"
#include "text/StringFields.h"

#include <string>

using namespace qor::panel_ids;

CNameIPEntryDialog::CNameIPEntryDialog(CIPAddressSelectionDlg& manager, qor::IPromptService& prompts, int index)
    : m_manager(manager), m_prompts(prompts), m_nIndex(index)
{
}

void CNameIPEntryDialog::OnInitDialog()
{
    View().SetFocus(kAddress);
    RefreshEntry();
}

void CNameIPEntryDialog::RefreshEntry()
{
    qor::IDialogView& view = View();
    if (const CNameIpRec* listed = m_manager.PanelList().GetAt(m_nIndex)) m_record = *listed;
    if (m_nIndex >= 0) {
        view.SetTitle("Edit Name/IP Details");
        view.SetText(kApply, "&Apply Changes");
    } else {
        // Reset also restores the default port, so the fields for a new panel start with it filled
        // in.
        m_record.Reset();
        view.SetTitle("Name/IP Details Entry Dialog");
        view.SetText(kApply, "Add");
    }
    view.SetText(kName, m_record.m_strName);
    view.SetAddress(kAddress, m_record.m_ipAddress);
    view.SetText(kPort, std::to_string(m_record.m_nPort));
}

void CNameIPEntryDialog::OnCommand(int id)
{
    switch (id) {
    case kApply:
        ApplyEntry();
        break;
    case qor::kIdHelp:
        OnHelp();
        break;
    case qor::kIdCancel:
        // Destroys this object: nothing may follow.
        m_manager.CloseEntryDialog();
        break;
    default:
        break;
    }
}

void CNameIPEntryDialog::OnHelp()
{
    m_prompts.ShowHelpTopic(kHelpTopic);
}

// The manager's list changes after both checks pass; until then rejected input stays in m_record
// and in the fields. The port has no check here and is taken as ReadLenientInt reads it.
void CNameIPEntryDialog::ApplyEntry()
{
    qor::IDialogView& view = View();
    m_record.m_strName = TrimName(view.GetText(kName));
    m_record.m_ipAddress = view.GetAddress(kAddress);
    if (m_record.m_ipAddress == qor::IpAddress{}) {
        m_prompts.ShowMessage(kInvalidAddressMessage, qor::MessageIcon::Error);
        view.SetFocus(kAddress);
        return;
    }
    if (!IsStorableName(m_record.m_strName)) {
        m_prompts.ShowMessage(kInvalidNameMessage, qor::MessageIcon::Error);
        view.SetFocus(kName);
        return;
    }
    m_record.m_nPort = ReadLenientInt(view.GetText(kPort));
    if (m_nIndex < 0) {
        m_manager.AppendRecord(m_record);
        // The index is still -1, so this clears the fields for the next panel. After an edit they
        // keep the applied values.
        RefreshEntry();
    } else {
        m_manager.ReplaceRecord(m_nIndex, m_record);
    }
}
