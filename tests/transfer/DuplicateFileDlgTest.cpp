// The duplicate-file dialog's behaviour through the test view, alone and in a transfer run.

#include "resources/TransferTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/DuplicateFileDlg.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace qor::duplicate_ids;
using qortest::FakeDialogView;
using qortest::ScriptedPrompts;

// Sets up one conflict: data.csv is about to be copied into a folder that already has a data.csv.
// The dialog writes its answers back into data, where the tests read them after the view has
// ended.
class DuplicateFileDlgTest : public ::testing::Test {
protected:
    DuplicateFileDlgTest()
    {
        // The file on disk has 1234 bytes and the incoming one is given as 1300, so a text that
        // mixed up source and target would fail.
        qortest::WriteText(m_folder.Path() / "data.csv", std::string(1234, 'x'));
        // A second name that is taken in the folder, for the rename checks.
        qortest::WriteText(m_folder.Path() / "data2.csv", "");
        data.m_strFileName = "data.csv";
        data.m_strSize = "1300";
        data.m_strFolder = m_folder.Path();
        data.m_strTarget = m_folder.Path() / "data.csv";
    }

    // Kept out of the constructor so that a test can change data before the dialog opens.
    void Open() { view.Open(dialog); }

    qortest::TempDir m_folder;
    DUPLICATE_FILE_DATA data;
    ScriptedPrompts prompts;
    // Has to be declared after data and prompts: members are initialised in the order of their
    // declaration, and both are passed to this constructor.
    CDuplicateFileDlg dialog{data, prompts};
    FakeDialogView view{qor::DuplicateFileTemplate()};
};

TEST_F(DuplicateFileDlgTest, TheFirstConflictOfARunOpensOnSkip)
{
    Open();
    EXPECT_EQ(view.GetTitle(), "Target file already exists");
    EXPECT_EQ(view.GetText(kSourceFile), "Source File: data.csv ( Size: 1300 Bytes)");
    EXPECT_EQ(view.GetText(kTargetFile), (m_folder.Path() / "data.csv").string() + " ( Size: 1234 Bytes)");
    EXPECT_EQ(view.GetText(kSkip), "Skip copy/move data.csv file");
    EXPECT_EQ(view.GetText(kOverwrite), "Overwrite data.csv file");
    EXPECT_EQ(view.GetText(kRename), "Rename data.csv file");
    EXPECT_TRUE(view.IsChecked(kSkip));
    EXPECT_FALSE(view.IsChecked(kOverwrite));
    EXPECT_FALSE(view.IsChecked(kRename));
    // The old name is not offered as a starting text, even though the dialog knows it.
    EXPECT_EQ(view.GetText(kNewName), "");
    EXPECT_FALSE(view.IsEnabled(kNewName));
    EXPECT_FALSE(view.IsEnabled(kNewNameLabel));
    EXPECT_FALSE(view.IsChecked(kApplyToNext));

    // Enter acts as the OK button, and Skip is accepted without a name or a message.
    view.PressEnter();
    EXPECT_EQ(view.EndResult(), qor::kIdOk);
    EXPECT_EQ(data.m_nAction, ACTION_SKIP);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(DuplicateFileDlgTest, OpensOnTheRunsRememberedChoice)
{
    // The dialog object already exists at this point, so these values show up only if it reads
    // data when it opens and not when it is constructed.
    data.m_nAction = ACTION_RENAME;
    data.m_bApplyToNext = true;
    Open();
    EXPECT_TRUE(view.IsChecked(kRename));
    EXPECT_FALSE(view.IsChecked(kSkip));
    EXPECT_TRUE(view.IsEnabled(kNewName));
    EXPECT_TRUE(view.IsEnabled(kNewNameLabel));
    EXPECT_TRUE(view.IsChecked(kApplyToNext));
    EXPECT_EQ(view.GetText(kNewName), "");

    // Back to another action: the name box goes out of use again.
    view.Click(kOverwrite);
    EXPECT_FALSE(view.IsChecked(kRename));
    EXPECT_FALSE(view.IsEnabled(kNewName));
    // The box was ticked from data, so this click clears it. The cleared state reaches data
    // through OK.
    view.Click(kApplyToNext);
    // The name box is empty here. That would be refused under Rename, but Overwrite does not look
    // at it.
    view.Click(qor::kIdOk);
    EXPECT_EQ(view.EndResult(), qor::kIdOk);
    EXPECT_EQ(data.m_nAction, ACTION_OVERWRITE);
    EXPECT_FALSE(data.m_bApplyToNext);
}

TEST_F(DuplicateFileDlgTest, ARefusedNewNameKeepsTheDialogOpenOnTheNameBox)
{
    Open();
    view.Click(kRename);
    EXPECT_TRUE(view.IsEnabled(kNewName));
    // The first name is taken by the file made in the fixture. The second differs from data.csv in
    // case alone and counts as the same name. The third holds a character that is not allowed, and
    // the fourth is empty once its blanks are trimmed.
    const std::pair<const char*, const char*> refused[] = {
        {"data2.csv", "File already exists.\nPlease entry new file name."},
        {"DATA.CSV", "Please entry new file name."},
        {"a+b.csv", "Please entry valid file name."},
        {"   ", "Please entry valid file name."},
    };
    for (const auto& [typed, message] : refused) {
        SCOPED_TRACE(typed);
        // Drops the message of the round before, so the count below is that of this round.
        prompts.Clear();
        view.Type(kNewName, typed);
        // Flips the box in each round: on, off, on, off. A refused OK must leave it as it stands,
        // so after four rounds it is clear again.
        view.Click(kApplyToNext);
        view.Click(qor::kIdOk);
        EXPECT_TRUE(view.IsOpen());
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].text, message);
        EXPECT_EQ(prompts.Messages()[0].icon, qor::MessageIcon::None);
        EXPECT_EQ(view.GetFocus(), kNewName);
        // A refused name must not reach data, or the next round would be compared with the wrong
        // old name.
        EXPECT_EQ(data.m_strFileName, "data.csv");
    }

    // Blanks at both ends are cut off, the one inside the name stays.
    view.Type(kNewName, "  my data.csv ");
    view.PressEnter();
    EXPECT_EQ(view.EndResult(), qor::kIdOk);
    EXPECT_EQ(data.m_nAction, ACTION_RENAME);
    EXPECT_EQ(data.m_strFileName, "my data.csv");
    EXPECT_FALSE(data.m_bApplyToNext);  // ticked four times
}

TEST_F(DuplicateFileDlgTest, EscapeAndTheCloseBoxEndItWithoutOk)
{
    Open();
    view.PressEscape();
    EXPECT_EQ(view.EndResult(), qor::kIdCancel);

    // The first view has already ended, so the close box gets a dialog and a view of its own.
    CDuplicateFileDlg second(data, prompts);
    FakeDialogView again(qor::DuplicateFileTemplate());
    again.Open(second);
    again.CloseBox();
    EXPECT_EQ(again.EndResult(), qor::kIdCancel);
}

// The dialog as the transfer run meets it: the window's host opens it over the main window.
TEST(DuplicateFileDlgRun, TheRunRemembersTheAnswersGivenInTheDialog)
{
    static constexpr qor::ControlRow kOwnerControls[] = {{qor::kIdOk, qor::ControlKind::Button, "OK", {0, 0, 50, 14}}};
    static constexpr qor::DialogTemplate kOwner{
        .id = 1, .title = "owner", .width = 60, .height = 20, .controls = kOwnerControls};
    qortest::TransferFixture panel(qortest::FetchPath::CardReads);
    // All four names exist on the card and in the local folder, so each file is a conflict.
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV", "D.CSV"}) {
        panel.PutOnCard(name, "new");
        qortest::WriteText(panel.Root() / name, "old");
    }
    ScriptedPrompts prompts;
    FakeDialogView owner(kOwner);
    qortest::RecordingHost host;
    // Passes each conflict on to the real dialog, so the answers come from clicks and not from
    // values set by the test.
    host.dialog = [&](DUPLICATE_FILE_DATA& d) { return RunDuplicateFileDialog(owner, prompts, d); };
    std::vector<bool> overwriteChecked;
    // The handlers are used in the order they are queued, one for each dialog that opens. There
    // are three for four conflicts, because D must be answered by the flag set at C.
    owner.OnNextModal([](FakeDialogView& dlg) {  // A: Overwrite
        dlg.Click(kOverwrite);
        dlg.Click(qor::kIdOk);
    });
    owner.OnNextModal([&](FakeDialogView& dlg) {  // B: Escape
        overwriteChecked.push_back(dlg.IsChecked(kOverwrite));
        // Skip is chosen but then abandoned with Escape, so it must not become the remembered
        // choice.
        dlg.Click(kSkip);
        dlg.PressEscape();
    });
    owner.OnNextModal([&](FakeDialogView& dlg) {  // C: Overwrite, and for the next conflicts
        overwriteChecked.push_back(dlg.IsChecked(kOverwrite));
        dlg.Click(kApplyToNext);
        dlg.Click(qor::kIdOk);
    });
    auto transfer = panel.MakeTransfer(host);

    EXPECT_TRUE(transfer->TransferSelectedFiles(panel.Request()));

    // One entry for each dialog that ran; a fourth would mean that D had asked.
    EXPECT_EQ(owner.ModalsRun(), (std::vector<int>{137, 137, 137}));
    // The first value shows that the choice made at A reached B, the second that the abandoned
    // Skip at B did not replace it.
    EXPECT_EQ(overwriteChecked, (std::vector<bool>{true, true}));
    EXPECT_EQ(qortest::ReadText(panel.Root() / "A.CSV"), "new");
    // Closing without OK leaves this file alone but lets the run go on to C and D.
    EXPECT_EQ(qortest::ReadText(panel.Root() / "B.CSV"), "old");
    EXPECT_EQ(qortest::ReadText(panel.Root() / "C.CSV"), "new");
    EXPECT_EQ(qortest::ReadText(panel.Root() / "D.CSV"), "new");
    EXPECT_TRUE(prompts.Messages().empty());
}

}  // namespace
