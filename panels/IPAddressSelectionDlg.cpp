/*
 * Runs the panel list window, where row i of the list control and index i of m_panelList stand for
 * the same panel, so an addition or removal must change both. Commands and list events lead to
 * QuickAdd, DeleteSelected, Connect or the single modeless entry dialog, which FollowSelection
 * keeps on the first selected row. The entry dialog writes back through AppendRecord and
 * ReplaceRecord. Connect stores the chosen index before End closes the entry dialog and then this
 * window.
 */
#include "panels/IPAddressSelectionDlg.h"

#include "panels/NameIPEntryDialog.h"
#include "resources/PanelListTemplates.h"
#include "dialog/PromptService.h"
#include "text/StringFields.h"

#include <string>

using namespace qor::panel_ids;

namespace {

constexpr int kColNumber = 0;
constexpr int kColName = 1;
constexpr int kColAddress = 2;
constexpr int kColPort = 3;

// A fixed set of characters, independent of the locale and valid for negative char values, which
// std::isspace does not accept.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// A text of blanks alone gives an empty string, because the second loop stops at first.
std::string TrimName(std::string_view typed)
{
    std::size_t first = 0;
    std::size_t last = typed.size();
    while (first < last && IsBlank(typed[first])) ++first;
    while (last > first && IsBlank(typed[last - 1])) --last;
    return std::string(typed.substr(first, last - first));
}

// The bar separates the fields of a record's line and a line break ends it: a panel named A|B
// would read back with B as its address. An empty name passes.
bool IsStorableName(std::string_view name)
{
    return name.find_first_of("|\r\n") == std::string_view::npos;
}

CIPAddressSelectionDlg::CIPAddressSelectionDlg(qor::IPromptService& prompts) : m_prompts(prompts) {}

CIPAddressSelectionDlg::~CIPAddressSelectionDlg() = default;

void CIPAddressSelectionDlg::OnInitDialog()
{
    qor::IDialogView& view = View();
    view.InsertColumn(kList, kColNumber, {"#", 25});
    view.InsertColumn(kList, kColName, {"Name", 75});
    view.InsertColumn(kList, kColAddress, {"IP Address", 100});
    view.InsertColumn(kList, kColPort, {"Port #", 50});
    for (int i = 0; i < m_panelList.GetCount(); ++i) SetRow(*m_panelList.GetAt(i), -1);
    UpdateButtons();
    view.SetFocus(kAddress);
    view.SetText(kPort, std::to_string(CNameIpRec::kDefaultPort));
}

void CIPAddressSelectionDlg::OnCommand(int id)
{
    switch (id) {
    case kQuickAdd:
        QuickAdd();
        break;
    case kAddAndConnect:
        // Connect takes the first selected row, so the old selection has to go before the new last
        // row is selected. With row 1 still selected and the new panel at row 7, it would connect
        // to row 1.
        if (QuickAdd()) {
            const int last = View().GetRowCount(kList) - 1;
            for (int row = View().GetNextSelectedRow(kList, -1); row >= 0; row = View().GetNextSelectedRow(kList, row))
                View().SelectRow(kList, row, false);
            View().SelectRow(kList, last, true);
            View().SetFocusedRow(kList, last);
            Connect();
        }
        break;
    case kAdd:
        FollowSelection(true);
        break;
    case kEdit:
        if (!m_pEntryDlg) ShowEntryDialog(View().GetNextSelectedRow(kList, -1));
        // Passing false means that an entry dialog that failed to open just above is not tried a
        // second time.
        FollowSelection(false);
        break;
    case kDelete:
        DeleteSelected();
        break;
    case qor::kIdOk:
        Connect();
        break;
    case qor::kIdCancel:
        End(qor::kIdCancel);
        break;
    case qor::kIdHelp:
        OnHelp();
        break;
    default:
        break;
    }
}

void CIPAddressSelectionDlg::OnHelp()
{
    m_prompts.ShowHelpTopic(kHelpTopic);
}

void CIPAddressSelectionDlg::OnListNotify(int id, const qor::ListNotify& notify)
{
    if (id != kList) return;
    switch (notify.event) {
    case qor::ListEvent::Click:
        FollowSelection(false);
        break;
    case qor::ListEvent::ItemChanged:
        // Just the row that gains both selection and focus moves the entry dialog; other changes,
        // such as a row losing its selection, update the buttons alone.
        if (notify.selected && notify.focused)
            FollowSelection(false);
        else
            UpdateButtons();
        break;
    case qor::ListEvent::DoubleClick:
        Connect();
        break;
    case qor::ListEvent::KeyDown:
        if (notify.key == qor::Key::Delete && View().GetSelectedCount(kList) > 0) DeleteSelected();
        break;
    case qor::ListEvent::RightClick:
    case qor::ListEvent::ColumnClick:
        break;
    }
}

void CIPAddressSelectionDlg::AppendRecord(const CNameIpRec& record)
{
    m_panelList.Add(record);
    SetRow(record, -1);
    View().EnsureRowVisible(kList, View().GetRowCount(kList) - 1);
}

// Overwrites the record in place, so pointers to it stay valid. An index without a record is
// ignored.
void CIPAddressSelectionDlg::ReplaceRecord(int index, const CNameIpRec& record)
{
    CNameIpRec* listed = m_panelList.GetAt(index);
    if (listed == nullptr) return;
    *listed = record;
    SetRow(record, index);
    View().EnsureRowVisible(kList, index);
}

void CIPAddressSelectionDlg::CloseEntryDialog()
{
    // The window was opened on the entry dialog object, so it must go first. Resetting an empty
    // pointer does nothing, which lets End call this whether or not the dialog is open.
    m_pEntryView.reset();
    m_pEntryDlg.reset();
}

void CIPAddressSelectionDlg::UpdateButtons()
{
    const bool selected = View().GetSelectedCount(kList) > 0;
    View().Enable(kEdit, selected);
    View().Enable(kDelete, selected);
    View().Enable(qor::kIdOk, selected);
    View().Enable(kAdd, true);
    View().Enable(kQuickAdd, true);
    View().Enable(kAddAndConnect, true);
}

// A negative row appends, any other row is rewritten. The shown number is the row plus one: with
// three rows listed, the new one gets index 3 and shows 4.
void CIPAddressSelectionDlg::SetRow(const CNameIpRec& record, int row)
{
    qor::IDialogView& view = View();
    if (row < 0) {
        const int count = view.GetRowCount(kList);
        row = view.InsertRow(kList, count, std::to_string(count + 1));
    } else {
        view.SetCell(kList, row, kColNumber, std::to_string(row + 1));
    }
    view.SetCell(kList, row, kColName, record.m_strName);
    view.SetCell(kList, row, kColAddress, record.GetIpText());
    view.SetCell(kList, row, kColPort, std::to_string(record.m_nPort));
}

void CIPAddressSelectionDlg::RenumberRows(int first)
{
    const int count = View().GetRowCount(kList);
    for (int row = first; row < count; ++row) View().SetCell(kList, row, kColNumber, std::to_string(row + 1));
}

// Shows the record at index, or an empty entry for -1. An open dialog is moved to the new index
// and reloaded, which discards what was typed there but not applied.
void CIPAddressSelectionDlg::ShowEntryDialog(int index)
{
    if (m_pEntryDlg) {
        m_pEntryDlg->SetIndex(index);
        m_pEntryDlg->RefreshEntry();
        return;
    }
    auto entry = std::make_unique<CNameIPEntryDialog>(*this, m_prompts, index);
    auto window = View().OpenModeless(qor::NameIpEntryTemplate(), *entry);
    if (!window) {
        m_prompts.ShowMessage("Mem null", qor::MessageIcon::None);
        return;
    }
    // Stored after the window exists, so a non-null m_pEntryDlg means an open dialog. On the
    // failure path above, the local pointer destroys the unused object.
    m_pEntryDlg = std::move(entry);
    m_pEntryView = std::move(window);
}

void CIPAddressSelectionDlg::FollowSelection(bool open)
{
    const int row = View().GetNextSelectedRow(kList, -1);
    if (m_pEntryDlg || open) ShowEntryDialog(row);
    UpdateButtons();
}

// Adds a panel from the fields of the main window. False means that nothing was added and the
// fields still hold what was typed.
bool CIPAddressSelectionDlg::QuickAdd()
{
    qor::IDialogView& view = View();
    const std::string name = TrimName(view.GetText(kName));
    const qor::IpAddress address = view.GetAddress(kAddress);
    if (address == qor::IpAddress{}) {
        m_prompts.ShowMessage(kInvalidAddressMessage, qor::MessageIcon::Error);
        view.SetFocus(kAddress);
        return false;
    }
    if (!IsStorableName(name)) {
        m_prompts.ShowMessage(kInvalidNameMessage, qor::MessageIcon::Error);
        view.SetFocus(kName);
        return false;
    }
    const CNameIpRec record(name, address, ReadLenientInt(view.GetText(kPort)));
    m_panelList.Add(record);
    SetRow(record, -1);
    // TrimName reduces this blank to an empty name if the user leaves it. The port field keeps its
    // text for the next panel.
    view.SetText(kName, " ");
    view.SetAddress(kAddress, qor::IpAddress{});
    return true;
}

void CIPAddressSelectionDlg::DeleteSelected()
{
    qor::IDialogView& view = View();
    if (view.GetSelectedCount(kList) == 0) return;
    if (m_prompts.ShowMessage("Delete selected Name/IP detail(s)?", qor::MessageIcon::Question,
                              qor::MessageButtons::YesNo) != qor::MessageResult::Yes)
        return;
    bool deleted = false;
    // Deleting a row moves the following ones up, so the search resumes one row earlier. With rows
    // 2 and 3 selected, old row 3 sits at 2 after the first deletion and is found by searching
    // after 1; at row 0 the search restarts from -1, the top.
    for (int row = view.GetNextSelectedRow(kList, -1); row >= 0; row = view.GetNextSelectedRow(kList, row - 1)) {
        m_panelList.RemoveAt(row);
        view.DeleteRow(kList, row);
        deleted = true;
    }
    if (!deleted) return;
    // The numbers are plain cell text and do not follow the rows as they move up.
    RenumberRows(0);
    // Moves an open entry dialog off an index whose record has been deleted or has shifted.
    FollowSelection(false);
}

// With several rows selected the first one wins. With none, the index becomes -1 and the window
// stays open.
void CIPAddressSelectionDlg::Connect()
{
    m_nSelectedIndex = View().GetNextSelectedRow(kList, -1);
    if (m_nSelectedIndex < 0) {
        m_prompts.ShowMessage("Select a Name/Ip Detail to connect.", qor::MessageIcon::None);
        return;
    }
    End(qor::kIdOk);
}

void CIPAddressSelectionDlg::End(int result)
{
    // The entry dialog holds a reference to this object, so it is closed before the window ends.
    CloseEntryDialog();
    View().EndDialog(result);
}
