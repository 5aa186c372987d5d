/*
 * Drives the start window through a fake dialog view and checks the panel list, the stored last
 * panel, the status text and the messages that result. Clicks go to the view, which passes them to
 * CStartWindowDlg; dialogs the window opens are answered by a handler set beforehand with
 * OnNextModal. Connections go to a loopback panel, so the tests that connect use a real port on
 * the local machine.
 */
#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/StartWindowDlg.h"
#include "resources/AppTemplates.h"
#include "resources/PanelListTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/LoopbackPanel.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace qor::start_ids;
using qortest::FakeDialogView;

namespace {

constexpr const char* kPanel = "OLK\\OLK Remote File Manager\\PanelDetails";

// Members are built in the order declared, so the shell has to follow the loader, store, prompts
// and folder it is given, and the window the shell.
class StartWindow : public ::testing::Test {
protected:
    qortest::TempDir m_documents;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    FakeDialogView m_view{qor::StartWindowTemplate()};
    CStartWindowDlg m_window{m_shell};
};

// Adds a panel in the Panel List Manager and leaves with the given button.
void AddPanel(FakeDialogView& manager, const std::string& name, const qor::IpAddress& address, int port, int leaveBy)
{
    manager.Type(qor::panel_ids::kName, name);
    manager.TypeAddress(qor::panel_ids::kAddress, address);
    manager.Type(qor::panel_ids::kPort, std::to_string(port));
    // Add and Connect closes the manager by itself, so the OK case needs no further click. Quick
    // Add leaves it open, and the button given in leaveBy then closes it.
    manager.Click(leaveBy == qor::kIdOk ? qor::panel_ids::kAddAndConnect : qor::panel_ids::kQuickAdd);
    if (leaveBy != qor::kIdOk) manager.Click(leaveBy);
}

}  // namespace

TEST_F(StartWindow, AnEmptyPanelListOpensTheManagerOnceTheWindowIsUp)
{
    m_shell.StartUp();
    m_view.Open(m_window);
    EXPECT_EQ(m_view.GetTitle(), "OLK Remote File Manager 1.1.12");
    // Opening the window must not run the manager yet; it is deferred until the window is up,
    // which RunDeferred plays out below.
    EXPECT_TRUE(m_view.ModalsRun().empty());

    // The handler has to be in place before RunDeferred, since the manager opens and closes within
    // that call.
    m_view.OnNextModal([](FakeDialogView& manager) {
        AddPanel(manager, "Press 4", {192, 168, 1, 20}, 10001, qor::kIdCancel);
    });
    m_view.RunDeferred();
    EXPECT_EQ(m_view.ModalsRun(), (std::vector<int>{qor::PanelListManagerTemplate().id}));
    ASSERT_EQ(m_shell.m_panelList.GetCount(), 1);
    EXPECT_EQ(m_view.Row(kPanels, 0), (std::vector<std::string>{"1", "Press 4", "192.168.1.20", "10001"}));

    m_view.Click(qor::kIdCancel);
    EXPECT_EQ(m_view.EndResult(), qor::kIdCancel);
    m_shell.ShutDown();
    EXPECT_EQ(qortest::ReadBytes(m_shell.GetPanelListPath()), "Press 4|192.168.1.20|10001|\r\r\n");
}

TEST_F(StartWindow, AListedPanelOpensNothingByItselfAndTheLastPanelIsSelected)
{
    m_shell.m_panelList.Add(CNameIpRec("A", {10, 0, 0, 1}, 10001));
    m_shell.m_panelList.Add(CNameIpRec("B", {10, 0, 0, 2}, 10001));
    // Stored in lower case while the list holds "B": the match ignores case, so row 1, counted
    // from 0, is selected and no third entry is added.
    m_store.WriteString(kPanel, "PanelName", "b");
    // Writes the bytes 10, 0, 0, 2, the address of the second panel.
    for (int i = 0; i < 4; ++i) m_store.WriteInt(kPanel, "PanelIp Address BYTE " + std::to_string(i), i == 3 ? 2 : i == 0 ? 10 : 0);
    m_store.WriteInt(kPanel, "PortNumber", 10001);
    m_view.Open(m_window);
    m_view.RunDeferred();
    EXPECT_TRUE(m_view.ModalsRun().empty());
    EXPECT_EQ(m_view.SelectedRows(kPanels), (std::vector<int>{1}));
    EXPECT_EQ(m_shell.m_panelList.GetCount(), 2);
}

TEST_F(StartWindow, ConnectingFromTheManagerChecksThePanelAndRemembersIt)
{
    qortest::LoopbackPanel panel;
    // The 186 given here is the type that the status line must show after the connection.
    panel.SetIdentity(qortest::IdentityBlock(186, 'i', 11, 40));
    // Takes row 0, so the panel added in the manager lands in row 1, and the selection below shows
    // that the window moved to the new one.
    m_shell.m_panelList.Add(CNameIpRec("Other", {10, 0, 0, 1}, 10001));
    m_view.Open(m_window);

    m_view.OnNextModal([&](FakeDialogView& manager) {
        AddPanel(manager, "Sim", {127, 0, 0, 1}, panel.Port(), qor::kIdOk);
    });
    m_view.Click(kPanelListManager);
    EXPECT_EQ(m_view.SelectedRows(kPanels), (std::vector<int>{1}));
    EXPECT_EQ(m_view.GetText(kStatus), "Panel 127.0.0.1:" + std::to_string(panel.Port()) + " answered: type 186.");
    EXPECT_EQ(m_store.ReadString(kPanel, "PanelName"), "Sim");
    EXPECT_EQ(m_store.ReadInt(kPanel, "PortNumber"), panel.Port());
    // Zero means that each wait cursor shown during the connection was also taken away.
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(StartWindow, APanelThatDoesNotAnswerIsReportedAndNotRemembered)
{
    int closedPort = 0;
    {
        // The inner scope ends the panel before the test connects, which leaves a port number that
        // was just in use but has no listener any more.
        qortest::LoopbackPanel gone;
        closedPort = gone.Port();
    }
    m_shell.m_panelList.Add(CNameIpRec("Gone", {127, 0, 0, 1}, closedPort));
    m_view.Open(m_window);
    // A double click on a row connects to its panel without going through the manager.
    m_view.DoubleClickRow(kPanels, 0);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_NE(m_prompts.Messages()[0].text.find("Unable to Connect"), std::string::npos);
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
    // The name is written only after a panel has answered, so a failed attempt must leave no
    // stored value at all, not merely an empty one.
    EXPECT_FALSE(m_store.ReadString(kPanel, "PanelName").has_value());
}

TEST_F(StartWindow, AboutShowsTheVersionAndHelpTheMainTopic)
{
    m_view.Open(m_window);
    std::string version;
    m_view.OnNextModal([&](FakeDialogView& about) {
        // Read inside the handler, while the About dialog is still open; the next click ends it.
        version = about.GetText(qor::about_ids::kVersion);
        about.Click(qor::kIdOk);
    });
    m_view.Click(kAbout);
    EXPECT_EQ(version, " 1.1.12");
    EXPECT_EQ(m_view.ModalsRun(), (std::vector<int>{100}));
    // The Help button and F1 have to lead to the same topic, hence the two equal entries expected
    // below.
    m_view.Click(qor::kIdHelp);
    m_view.PressF1();
    EXPECT_EQ(m_prompts.HelpTopics(), (std::vector<int>{10001, 10001}));
}
