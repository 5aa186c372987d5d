/*
 * Drives the panel list manager and its entry dialog through a fake view, without a real window. A
 * test fills the list, opens the manager on the view, then types and clicks, and afterwards
 * compares three things: the rows shown, the list behind them and the messages recorded by the
 * prompts. The manager hands its choice back as an end result plus a selected index, which is -1
 * when nothing was chosen. The entry dialog is a second, modeless view owned by the first, and it
 * follows the manager's selection while it is open.
 */
#include "panels/IPAddressSelectionDlg.h"
#include "panels/NameIPEntryDialog.h"
#include "resources/PanelListTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace qor::panel_ids;
using qor::kIdCancel;
using qor::kIdHelp;
using qor::kIdOk;
using qor::MessageIcon;
using qor::MessageResult;
using qortest::FakeDialogView;
using Row = std::vector<std::string>;

namespace {

// Starts each test with an empty list and an unopened view, so Open has to come before any click
// or typing.
class PanelListManager : public ::testing::Test {
protected:
    // Opens the manager on a list of `count` panels named P1, P2, ... at 10.0.0.n.
    void Open(int count)
    {
        for (int i = 1; i <= count; ++i)
            m_manager.PanelList().Add(
                CNameIpRec("P" + std::to_string(i), {10, 0, 0, static_cast<std::uint8_t>(i)}, 10000 + i));
        m_view.Open(m_manager);
    }

    // Reads the list itself, while Column reads the rows on screen. Tests that check both notice
    // when the two drift apart.
    std::vector<std::string> ListNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_manager.PanelList().GetCount(); ++i)
            names.push_back(m_manager.PanelList().GetAt(i)->m_strName);
        return names;
    }

    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> cells;
        for (int r = 0; r < m_view.GetRowCount(kList); ++r) cells.push_back(m_view.GetCell(kList, r, column));
        return cells;
    }

    // Edit, Delete and Connect depend on a selection, and the three adding commands must stay
    // enabled in either case.
    void ExpectCommandButtons(bool selected) const
    {
        EXPECT_EQ(m_view.IsEnabled(kEdit), selected);
        EXPECT_EQ(m_view.IsEnabled(kDelete), selected);
        EXPECT_EQ(m_view.IsEnabled(kIdOk), selected);
        EXPECT_TRUE(m_view.IsEnabled(kAdd));
        EXPECT_TRUE(m_view.IsEnabled(kQuickAdd));
        EXPECT_TRUE(m_view.IsEnabled(kAddAndConnect));
    }

    // Only fills the three fields. The caller chooses which command to click, so the same entry
    // serves Quick Add and Add and Connect.
    void QuickEntry(std::string_view name, const qor::IpAddress& address, std::string_view port)
    {
        m_view.Type(kName, name);
        m_view.TypeAddress(kAddress, address);
        m_view.Type(kPort, port);
    }

    // The manager is constructed with these prompts, so they must be declared before it. Members
    // are built in this order and destroyed in reverse.
    qortest::ScriptedPrompts m_prompts;
    CIPAddressSelectionDlg m_manager{m_prompts};
    FakeDialogView m_view{qor::PanelListManagerTemplate()};
};

}  // namespace

TEST_F(PanelListManager, OpensWithTheListAndOnlyTheAlwaysAvailableCommands)
{
    Open(2);
    EXPECT_EQ(m_view.ColumnTitles(kList), (std::vector<std::string>{"#", "Name", "IP Address", "Port #"}));
    EXPECT_EQ(m_view.Row(kList, 0), (Row{"1", "P1", "10.0.0.1", "10001"}));
    EXPECT_EQ(m_view.Row(kList, 1), (Row{"2", "P2", "10.0.0.2", "10002"}));
    ExpectCommandButtons(false);
    EXPECT_EQ(m_view.GetFocus(), kAddress);
    EXPECT_EQ(m_view.GetText(kPort), "10001");
    EXPECT_EQ(m_view.GetText(kName), "");
    EXPECT_TRUE(m_view.IsAddressBlank(kAddress));
    EXPECT_EQ(m_manager.GetSelectedIndex(), -1);
}

TEST_F(PanelListManager, SelectionEnablesEditDeleteAndConnect)
{
    Open(3);
    m_view.ClickRow(kList, 1);
    ExpectCommandButtons(true);
    // A second selected row must not disable Edit, although Edit works on one panel.
    m_view.CtrlClickRow(kList, 2);
    ExpectCommandButtons(true);
    // Ctrl-click toggles, so these two clicks take rows 1 and 2 out of the selection again and
    // leave it empty.
    m_view.CtrlClickRow(kList, 1);
    m_view.CtrlClickRow(kList, 2);
    ExpectCommandButtons(false);
    m_view.ClickRow(kList, 0);
    m_view.ClickBelowRows(kList);
    ExpectCommandButtons(false);
}

TEST_F(PanelListManager, QuickAddAppendsAndClearsNameAndAddress)
{
    Open(1);
    // The spaces around the name are trimmed before it is stored, but those inside it remain.
    QuickEntry("  Press 4 ", {192, 168, 1, 20}, "502");
    m_view.Click(kQuickAdd);
    EXPECT_EQ(m_view.Row(kList, 1), (Row{"2", "Press 4", "192.168.1.20", "502"}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"P1", "Press 4"}));
    // After an add the name field holds a single space, not an empty text, and the address shows
    // zeros rather than blank. The port stays, ready for another panel on the same port.
    EXPECT_EQ(m_view.GetText(kName), " ");
    EXPECT_EQ(m_view.GetAddress(kAddress), (qor::IpAddress{0, 0, 0, 0}));
    EXPECT_FALSE(m_view.IsAddressBlank(kAddress));
    EXPECT_EQ(m_view.GetText(kPort), "502");
    EXPECT_TRUE(m_prompts.Messages().empty());

    // Duplicates are allowed, an empty port gives 0, a name of spaces becomes empty.
    QuickEntry("   ", {192, 168, 1, 20}, "");
    m_view.Click(kQuickAdd);
    QuickEntry("   ", {192, 168, 1, 20}, "");
    m_view.Click(kQuickAdd);
    EXPECT_EQ(m_view.Row(kList, 2), (Row{"3", "", "192.168.1.20", "0"}));
    EXPECT_EQ(m_view.Row(kList, 3), (Row{"4", "", "192.168.1.20", "0"}));
    EXPECT_EQ(m_manager.PanelList().GetCount(), 4);
    // Rows added this way are not selected.
    EXPECT_EQ(m_view.GetSelectedCount(kList), 0);
}

TEST_F(PanelListManager, QuickAddRefusesAZeroAddress)
{
    Open(0);
    m_view.Type(kName, "Blank");
    // Focus starts away from the address, so that finding it there at the end means something.
    m_view.SetFocus(kName);
    m_view.Click(kQuickAdd);
    m_view.TypeAddress(kAddress, {0, 0, 0, 0});
    m_view.Click(kAddAndConnect);
    ASSERT_EQ(m_prompts.Messages().size(), 2u);
    for (const auto& m : m_prompts.Messages()) {
        EXPECT_EQ(m.text, "Please enter a valid IP address.");
        EXPECT_EQ(m.icon, MessageIcon::Error);
    }
    EXPECT_EQ(m_view.GetFocus(), kAddress);
    EXPECT_EQ(m_view.GetRowCount(kList), 0);
    EXPECT_TRUE(m_manager.PanelList().IsEmpty());
    // A refused Add and Connect must not end the dialog.
    EXPECT_TRUE(m_view.IsOpen());
}

TEST_F(PanelListManager, NamesTheListFileCannotHoldAreRefusedWhereTyped)
{
    Open(1);
    // The bar separates fields in the list file and CR and LF end its lines, so a stored name
    // holding one of them would be read back as something else.
    for (const char* name : {"Press|4", "Line\n7", "Cell\r9"}) {
        m_prompts.Clear();
        QuickEntry(name, {10, 1, 1, 1}, "10001");
        m_view.Click(kQuickAdd);
        // The entry is typed again so that the second command is tested on complete fields,
        // whatever the first one did to them.
        QuickEntry(name, {10, 1, 1, 1}, "10001");
        m_view.Click(kAddAndConnect);
        ASSERT_EQ(m_prompts.Messages().size(), 2u) << name;
        EXPECT_EQ(m_prompts.Messages()[0].text, kInvalidNameMessage);
        EXPECT_EQ(m_prompts.Messages()[0].icon, MessageIcon::Error);
        EXPECT_EQ(m_view.GetFocus(), kName);
    }
    // Line breaks at either end are white space and go with the trimming.
    QuickEntry("\r\nPress 5\n", {10, 1, 1, 5}, "10001");
    m_view.Click(kQuickAdd);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"P1", "Press 5"}));
    EXPECT_TRUE(m_view.IsOpen());
}

// Row 1 is selected beforehand to show that the new panel wins. With three panels in the list it
// gets index 3, and it also replaces the selection on screen.
TEST_F(PanelListManager, AddAndConnectHandsBackTheNewPanel)
{
    Open(3);
    m_view.ClickRow(kList, 1);
    QuickEntry("New", {172, 16, 0, 9}, "10001");
    m_view.Click(kAddAndConnect);
    EXPECT_EQ(m_view.EndResult(), kIdOk);
    EXPECT_EQ(m_manager.GetSelectedIndex(), 3);
    EXPECT_EQ(m_manager.PanelList().GetAt(3)->GetIpText(), "172.16.0.9");
    EXPECT_EQ(m_view.SelectedRows(kList), (std::vector<int>{3}));
}

// First means the topmost row, not the one clicked first: row 2 is clicked before row 1, and the
// result is 1.
TEST_F(PanelListManager, ConnectHandsBackTheFirstSelectedRow)
{
    Open(4);
    m_view.ClickRow(kList, 2);
    m_view.CtrlClickRow(kList, 1);
    m_view.Click(kIdOk);
    EXPECT_EQ(m_view.EndResult(), kIdOk);
    EXPECT_EQ(m_manager.GetSelectedIndex(), 1);
}

TEST_F(PanelListManager, DoubleClickOnARowConnectsAndBelowTheRowsAsksForOne)
{
    Open(2);
    // There is no row to connect to here, so the manager asks for one and stays open.
    m_view.DoubleClickBelowRows(kList);
    EXPECT_EQ(m_prompts.OnlyMessage(), "Select a Name/Ip Detail to connect.");
    EXPECT_EQ(m_prompts.Messages()[0].icon, MessageIcon::None);
    EXPECT_TRUE(m_view.IsOpen());
    // Enter presses Connect, which is disabled without a selection.
    m_view.PressEnter();
    EXPECT_TRUE(m_view.IsOpen());

    m_view.DoubleClickRow(kList, 1);
    EXPECT_EQ(m_view.EndResult(), kIdOk);
    EXPECT_EQ(m_manager.GetSelectedIndex(), 1);
}

TEST_F(PanelListManager, DeleteRemovesTheSelectedRowsAfterAYes)
{
    Open(5);
    m_view.ClickRow(kList, 1);
    m_view.CtrlClickRow(kList, 3);
    // Answers are queued before the click because the question is asked and answered within it.
    m_prompts.AnswerNext(MessageResult::No);
    m_view.Click(kDelete);
    EXPECT_EQ(m_view.GetRowCount(kList), 5);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Delete selected Name/IP detail(s)?");
    EXPECT_EQ(m_prompts.Messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(m_prompts.Messages()[0].buttons, qor::MessageButtons::YesNo);

    m_prompts.AnswerNext(MessageResult::Yes);
    // Nothing is selected again after the No, so this click also shows that refusing keeps the
    // selection.
    m_view.Click(kDelete);
    // The first column is a running number and has to be renumbered after the gaps close.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"P1", "P3", "P5"}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"P1", "P3", "P5"}));
    ExpectCommandButtons(false);
}

// Each removal moves the later rows up, so deleting by the original numbers from the top would hit
// the wrong panels. Taking rows 0, 1, 2 and 4 out of six must leave rows 3 and 5, which are P4 and
// P6.
TEST_F(PanelListManager, DeleteTakesNeighbouringSelectedRowsToo)
{
    Open(6);
    for (int row : {0, 1, 2, 4}) m_view.CtrlClickRow(kList, row);
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kDelete);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"P4", "P6"}));
}

TEST_F(PanelListManager, TheDeleteKeyDeletesOnlyWithASelection)
{
    Open(3);
    // With nothing selected the key does not even raise the question.
    m_view.PressKey(kList, qor::Key::Delete);
    EXPECT_TRUE(m_prompts.Messages().empty());
    m_view.ClickRow(kList, 0);
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.PressKey(kList, qor::Key::Delete);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"P2", "P3"}));
    m_view.ClickRow(kList, 0);
    m_view.PressKey(kList, qor::Key::Other);
    // The single message is the question from the deletion above, so the other key added none.
    EXPECT_EQ(m_prompts.Messages().size(), 1u);
}

TEST_F(PanelListManager, CloseEscapeAndTheCloseBoxCancelButKeepTheChanges)
{
    for (int way = 0; way < 3; ++way) {
        // Each way of closing ends the dialog, so every round needs its own prompts, manager and
        // view instead of the fixture's.
        qortest::ScriptedPrompts prompts;
        CIPAddressSelectionDlg manager(prompts);
        FakeDialogView view(qor::PanelListManagerTemplate());
        manager.PanelList().Add(CNameIpRec("Old", {1, 1, 1, 1}, 1));
        view.Open(manager);
        view.Type(kName, "Added");
        view.TypeAddress(kAddress, {2, 2, 2, 2});
        view.Click(kQuickAdd);
        if (way == 0) view.Click(kIdCancel);
        if (way == 1) view.PressEscape();
        if (way == 2) view.CloseBox();
        EXPECT_EQ(view.EndResult(), kIdCancel) << way;
        EXPECT_EQ(manager.GetSelectedIndex(), -1) << way;
        // Cancel only means that no panel was chosen. Additions go into the list at once and are
        // not rolled back.
        ASSERT_EQ(manager.PanelList().GetCount(), 2) << way;
        EXPECT_EQ(manager.PanelList().GetAt(1)->m_strName, "Added") << way;
    }
}

TEST_F(PanelListManager, HelpButtonAndF1ShowTheManagersTopic)
{
    Open(0);
    m_view.Click(kIdHelp);
    m_view.PressF1();
    EXPECT_EQ(m_prompts.HelpTopics(), (std::vector<int>{10002, 10002}));
}

// ---- the entry dialog ------------------------------------------------------------------------

namespace {

// Adds access to the modeless dialog on top of the manager fixture, so a test can work both
// windows side by side.
class EntryDialog : public PanelListManager {
protected:
    // Looks the dialog up on every call, because closing it leaves no modeless view and a kept
    // reference would dangle. The exception makes a test fail with a message instead of following
    // a null pointer.
    FakeDialogView& Entry()
    {
        FakeDialogView* entry = m_view.Modeless();
        if (entry == nullptr) throw std::runtime_error("no entry dialog is open");
        return *entry;
    }

    // Add mode is recognised by index -1, and its fields are back at their defaults, including
    // port 10001.
    void ExpectAddMode()
    {
        EXPECT_EQ(Entry().GetTitle(), "Name/IP Details Entry Dialog");
        EXPECT_EQ(Entry().GetText(kApply), "Add");
        EXPECT_EQ(Entry().GetText(kName), "");
        EXPECT_EQ(Entry().GetAddress(kAddress), (qor::IpAddress{0, 0, 0, 0}));
        EXPECT_EQ(Entry().GetText(kPort), "10001");
        EXPECT_EQ(m_manager.EntryDialog()->GetIndex(), -1);
    }

    // Compares the fields with the list's current record, so it also holds after an apply. The
    // index must exist, because GetAt returns null past the end and the result is dereferenced.
    void ExpectEditing(int index)
    {
        const CNameIpRec& panel = *m_manager.PanelList().GetAt(index);
        EXPECT_EQ(Entry().GetTitle(), "Edit Name/IP Details");
        EXPECT_EQ(Entry().GetText(kApply), "&Apply Changes");
        EXPECT_EQ(Entry().GetText(kName), panel.m_strName);
        EXPECT_EQ(Entry().GetAddress(kAddress), panel.m_ipAddress);
        EXPECT_EQ(Entry().GetText(kPort), std::to_string(panel.m_nPort));
        EXPECT_EQ(m_manager.EntryDialog()->GetIndex(), index);
    }
};

}  // namespace

TEST_F(EntryDialog, AddWithoutASelectionOpensItInAddMode)
{
    Open(2);
    m_view.Click(kAdd);
    ASSERT_NE(m_view.Modeless(), nullptr);
    ExpectAddMode();
    EXPECT_EQ(Entry().GetFocus(), kAddress);
    // A second Add reuses the open dialog.
    m_view.Click(kAdd);
    EXPECT_NE(m_view.Modeless(), nullptr);
}

// With a selection, Add behaves like Edit and opens on the topmost selected row, here 1 although
// row 2 was clicked first.
TEST_F(EntryDialog, AddAndEditWithASelectionOpenItOnTheFirstSelectedPanel)
{
    Open(3);
    m_view.ClickRow(kList, 2);
    m_view.CtrlClickRow(kList, 1);
    m_view.Click(kEdit);
    ExpectEditing(1);
    // The dialog is closed first so that Add has to open a new one rather than reuse this one.
    Entry().Click(kIdCancel);
    m_view.Click(kAdd);
    ExpectEditing(1);
}

TEST_F(EntryDialog, FollowsTheManagersSelection)
{
    Open(5);
    m_view.Click(kAdd);
    m_view.ClickRow(kList, 3);
    ExpectEditing(3);
    // Unapplied changes are dropped when the selection moves on.
    Entry().Type(kName, "Unapplied");
    // Moving to another row neither saves the typed name nor asks about it.
    m_view.ClickRow(kList, 0);
    ExpectEditing(0);
    // Losing the selection switches the open dialog to add mode instead of closing it.
    m_view.ClickBelowRows(kList);
    ExpectAddMode();

    m_view.ClickRow(kList, 4);
    ExpectEditing(4);
    m_prompts.AnswerNext(MessageResult::Yes);
    // Panel 4 no longer exists after this, so the dialog must let go of its index and return to
    // add mode.
    m_view.Click(kDelete);
    ExpectAddMode();
    EXPECT_EQ(m_manager.PanelList().GetCount(), 4);
}

TEST_F(EntryDialog, ApplyInAddModeAppendsAndStaysReadyForTheNext)
{
    Open(1);
    m_view.Click(kAdd);
    Entry().Type(kName, " Line 7 ");
    Entry().TypeAddress(kAddress, {192, 168, 0, 7});
    // An empty port is stored as 0, yet the form offers 10001 again afterwards, which the second
    // entry picks up.
    Entry().Type(kPort, "");
    Entry().Click(kApply);
    EXPECT_EQ(m_view.Row(kList, 1), (Row{"2", "Line 7", "192.168.0.7", "0"}));
    ExpectAddMode();
    Entry().TypeAddress(kAddress, {192, 168, 0, 8});
    // Enter acts as the Add button here, and the name left empty is accepted.
    Entry().PressEnter();
    EXPECT_EQ(m_view.Row(kList, 2), (Row{"3", "", "192.168.0.8", "10001"}));
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(EntryDialog, ApplyInEditModeRewritesThePanelAndItsRow)
{
    Open(3);
    m_view.ClickRow(kList, 1);
    m_view.Click(kEdit);
    Entry().Type(kName, "Renamed");
    Entry().TypeAddress(kAddress, {10, 9, 9, 9});
    // Only the digits of the typed text count, so "2a0b1" ends up as port 201.
    Entry().Type(kPort, "2a0b1");
    Entry().Click(kApply);
    EXPECT_EQ(m_view.Row(kList, 1), (Row{"2", "Renamed", "10.9.9.9", "201"}));
    EXPECT_EQ(m_manager.PanelList().GetAt(1)->m_strName, "Renamed");
    EXPECT_EQ(m_manager.PanelList().GetCount(), 3);
    // After applying, the dialog stays on the same panel and shows the stored values, including
    // the cleaned port.
    ExpectEditing(1);
}

TEST_F(EntryDialog, ApplyRefusesAZeroAddressAndUnstorableNames)
{
    Open(1);
    m_view.ClickRow(kList, 0);
    m_view.Click(kEdit);
    Entry().TypeAddress(kAddress, {0, 0, 0, 0});
    // Focus is moved away so that the check below shows the refusal bringing it back to the
    // address.
    Entry().SetFocus(kName);
    Entry().Click(kApply);
    EXPECT_EQ(m_prompts.OnlyMessage(), "Please enter a valid IP address.");
    EXPECT_EQ(Entry().GetFocus(), kAddress);

    // OnlyMessage expects a single recorded message, so the first refusal is cleared away.
    m_prompts.Clear();
    Entry().TypeAddress(kAddress, {1, 2, 3, 4});
    Entry().Type(kName, "A|B");
    Entry().Click(kApply);
    EXPECT_EQ(m_prompts.OnlyMessage(), kInvalidNameMessage);
    EXPECT_EQ(Entry().GetFocus(), kName);
    // Neither refused attempt may have changed the row, not even with the valid address of the
    // second one.
    EXPECT_EQ(m_view.Row(kList, 0), (Row{"1", "P1", "10.0.0.1", "10001"}));
}

TEST_F(EntryDialog, CloseDestroysItAndTheManagerCanOpenAnother)
{
    Open(1);
    m_view.Click(kAdd);
    // Help from this dialog leads to topic 10003, while the manager's own help leads to 10002.
    Entry().Click(kIdHelp);
    Entry().PressF1();
    EXPECT_EQ(m_prompts.HelpTopics(), (std::vector<int>{10003, 10003}));
    Entry().Click(kIdCancel);
    EXPECT_EQ(m_view.Modeless(), nullptr);
    // The manager must drop its pointer along with the window, or the next Add would use a
    // destroyed dialog.
    EXPECT_EQ(m_manager.EntryDialog(), nullptr);
    // With the dialog closed, selecting rows no longer opens it.
    m_view.ClickRow(kList, 0);
    EXPECT_EQ(m_view.Modeless(), nullptr);
    m_view.Click(kAdd);
    // Row 0 is still selected, so the newly opened dialog starts on that panel and not in add
    // mode.
    ExpectEditing(0);
    Entry().CloseBox();
    EXPECT_EQ(m_view.Modeless(), nullptr);
}

// Ending the manager takes the open entry dialog with it and clears the manager's pointer to it.
TEST_F(EntryDialog, ClosesWithTheManager)
{
    Open(1);
    m_view.Click(kAdd);
    m_view.PressEscape();
    EXPECT_EQ(m_view.EndResult(), kIdCancel);
    EXPECT_EQ(m_view.Modeless(), nullptr);
    EXPECT_EQ(m_manager.EntryDialog(), nullptr);
}

TEST_F(EntryDialog, AWindowThatCannotBeMadeIsReported)
{
    Open(1);
    // This must be set before the click, because the window is created while Add is handled.
    m_view.FailNextModeless();
    m_view.Click(kAdd);
    EXPECT_EQ(m_prompts.OnlyMessage(), "Mem null");
    EXPECT_EQ(m_manager.EntryDialog(), nullptr);
    // The failure costs only the entry dialog, and the manager stays open.
    EXPECT_TRUE(m_view.IsOpen());
}
