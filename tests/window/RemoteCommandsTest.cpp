// The main window's rules for its command buttons and its card commands (delete, rename,
// backup), against the emulated panel on loopback; what a broken panel's listing does to it.

#include "card/CardFileAccess.h"
#include "resources/AppTemplates.h"
#include "resources/MainWindowTemplates.h"
#include "tests/window/FileListFixture.h"
#include "tests/window/RecordingPanel.h"
#include "window/RenameFileDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace qor::main_ids;
using qortest::FakeDialogView;
using qortest::FileListWindow;
using qortest::kRefused;
using qortest::RawListEntry;
using qortest::RecordingPanel;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

constexpr std::uint8_t kListBegin = CCardFileAccess::kFileListBegin;
constexpr std::uint8_t kDeleteCommand = CCardFileAccess::kFileDelete;
constexpr std::uint8_t kRenameCommand = CCardFileAccess::kFileRename;
constexpr std::uint8_t kBackupCommand = CCardFileAccess::kFileBackup;
constexpr std::uint8_t kBackupAllCommand = CCardFileAccess::kFileBackupAllCsv;

// The first text of each recorded file command.
std::vector<std::string> SentNames(const std::vector<qortest::PanelRequest>& commands)
{
    std::vector<std::string> names;
    // A command without texts gives an empty name, so the result keeps one element per command and
    // a comparison also catches a missing name.
    for (const auto& c : commands) names.push_back(c.Texts().empty() ? std::string() : c.Texts()[0]);
    return names;
}

// Puts six entries on the card: three CSV files, an empty one, a text file and a folder. The empty
// file matters because the window treats a size of zero like a folder when it renames or deletes.
void FillCard(const RecordingPanel& panel)
{
    panel.Write("A.CSV", std::string(100, 'a'));
    panel.Write("B.CSV", std::string(200, 'b'));
    panel.Write("C.CSV", std::string(300, 'c'));
    panel.Write("EMPTY.CSV", "");
    panel.Write("NOTE.TXT", std::string(50, 'n'));
    std::filesystem::create_directory(panel.Path("SUB"));
}

// ---- enable rules ---------------------------------------------------------------------------

struct EnableCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    qorsim::PanelIdentity identity;
    // Names in the order they are clicked; the first gets a plain click and the others a
    // Ctrl-click.
    std::vector<std::string> selection;
    // Delete, Copy, Move, Rename, Backup Selected, View Selected File Data, Backup All.
    const char* enabled;
};

// Without this, GoogleTest would print the struct as raw bytes in a failure. It is found by
// argument-dependent lookup, so it has to stay in the namespace of EnableCase.
void PrintTo(const EnableCase& c, std::ostream* out)
{
    *out << c.name;
}

// The window fixture is a plain test fixture, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class CommandButtons : public FileListWindow, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(CommandButtons, FollowTheSelectionAndThePanel)
{
    const EnableCase& c = GetParam();
    RecordingPanel panel(c.identity);
    FillCard(panel);
    Open(panel.Port());
    Connect();
    // The six entries of FillCard have to be listed before rows can be looked up by name, so a
    // wrong count ends the test here.
    ASSERT_EQ(m_view.GetRowCount(kFileList), 6);
    for (std::size_t i = 0; i < c.selection.size(); ++i) {
        if (i == 0)
            m_view.ClickRow(kFileList, RowOf(c.selection[i]));
        else
            m_view.CtrlClickRow(kFileList, RowOf(c.selection[i]));
    }
    // One digit per button, in the order described at EnableCase::enabled, so one comparison
    // covers seven buttons and a failure shows which differ. For two CSV files "1110101" means
    // that Rename and View are off while both backups are on.
    std::string enabled;
    for (int id : {kDelete, kCopy, kMove, kRename, kBackupSelected, kViewData, kBackupAll})
        enabled += m_view.IsEnabled(id) ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
}

const qorsim::PanelIdentity kFull{};                      // file commands, file access, data-log view
const qorsim::PanelIdentity kPackets{162, 'k', 20, 200};  // file packets, no file access commands
const qorsim::PanelIdentity kNoViewer{186, 'i', 13, 0};   // file commands without the data-log view

// The rows differ in one thing at a time. A text file beside a CSV file turns Backup Selected off,
// and so does an empty CSV file, although Delete, Copy and Move stay on. On the packet panel both
// backups are off even with a CSV file selected, and without a viewer only the View digit changes
// from the OneCsv row.
INSTANTIATE_TEST_SUITE_P(
    Selections, CommandButtons,
    ::testing::Values(EnableCase{"Nothing", kFull, {}, "0000001"},
                      EnableCase{"OneCsv", kFull, {"A.CSV"}, "1111111"},
                      EnableCase{"TwoCsv", kFull, {"A.CSV", "B.CSV"}, "1110101"},
                      EnableCase{"EmptyFile", kFull, {"EMPTY.CSV"}, "1110001"},
                      EnableCase{"CsvAndEmptyFile", kFull, {"A.CSV", "EMPTY.CSV"}, "1110001"},
                      EnableCase{"Folder", kFull, {"SUB"}, "1110001"},
                      EnableCase{"OneText", kFull, {"NOTE.TXT"}, "1111011"},
                      EnableCase{"CsvAndText", kFull, {"A.CSV", "NOTE.TXT"}, "1110001"},
                      EnableCase{"PacketPanelOneCsv", kPackets, {"A.CSV"}, "1111010"},
                      EnableCase{"PacketPanelNothing", kPackets, {}, "0000000"},
                      EnableCase{"NoViewerOneCsv", kNoViewer, {"A.CSV"}, "1111101"}),
    [](const ::testing::TestParamInfo<EnableCase>& tested) { return std::string(tested.param.name); });

// ---- delete -------------------------------------------------------------------------------

TEST_F(FileListWindow, DeleteAsksFirstAndDeletesTheSelectedFiles)
{
    RecordingPanel panel;
    FillCard(panel);
    Open(panel.Port());
    Connect();

    // Without a selection (the button is disabled then) the handler still refuses politely.
    m_window.OnCommand(kDelete);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Select remote panel file(s) to delete.");
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::None);
    // A refusal leaves the focus on the list, where the user has to make the selection.
    EXPECT_EQ(m_view.GetFocus(), kFileList);

    Select({"A.CSV", "C.CSV"});
    m_prompts.Clear();
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    m_prompts.AnswerNext(qor::MessageResult::No);
    m_view.Click(kDelete);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Delete selected remote panel file(s)?");
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Question);
    EXPECT_EQ(m_prompts.Messages()[0].buttons, qor::MessageButtons::YesNo);
    // Answering No must stop the delete before anything reaches the panel, so the recorded
    // commands are checked and not just the files.
    EXPECT_TRUE(panel.FileCommands(kDeleteCommand).empty());

    // The messages are not cleared here, so the count of two further down is the question answered
    // No plus this one. A successful delete adds no message of its own.
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.Click(kDelete);
    EXPECT_EQ(SentNames(panel.FileCommands(kDeleteCommand)), (std::vector<std::string>{"A.CSV", "C.CSV"}));
    EXPECT_FALSE(panel.Exists("A.CSV"));
    EXPECT_FALSE(panel.Exists("C.CSV"));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"B.CSV", "EMPTY.CSV", "NOTE.TXT", "SUB"}));
    EXPECT_EQ(m_prompts.Messages().size(), 2u);
    // Back at zero means that each wait cursor set during the delete was also taken away.
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    EXPECT_FALSE(m_view.IsEnabled(kDelete));  // the new listing has no selection
}

TEST_F(FileListWindow, DeleteSkipsFoldersAndEmptyFilesButReadsTheListAgain)
{
    RecordingPanel panel;
    FillCard(panel);
    Open(panel.Port());
    Connect();
    Select({"SUB", "EMPTY.CSV"});
    // Connecting has already read the list, so the count is taken just before the delete and one
    // more is expected afterwards.
    const std::size_t listings = panel.FileCommands(kListBegin).size();
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.Click(kDelete);
    EXPECT_TRUE(panel.FileCommands(kDeleteCommand).empty());
    EXPECT_EQ(m_prompts.Messages().size(), 1u);  // the question only
    EXPECT_EQ(panel.FileCommands(kListBegin).size(), listings + 1);
    EXPECT_TRUE(panel.Exists("EMPTY.CSV"));
}

TEST_F(FileListWindow, ADeleteStopsAtTheFirstFailureAndShowsBothTexts)
{
    qorsim::CardFaults faults;
    // The simulated card answers commands that name B.CSV with this status, while A.CSV and C.CSV
    // work as usual. Placing the fault in the middle shows both what happens before it and what is
    // left out after it.
    faults.namedResults = {{"B.CSV", 241}};
    RecordingPanel panel({}, faults);
    FillCard(panel);
    Open(panel.Port());
    Connect();
    Select({"A.CSV", "B.CSV", "C.CSV"});
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.Click(kDelete);
    ASSERT_EQ(m_prompts.Messages().size(), 2u);
    const auto& error = m_prompts.Messages()[1];
    EXPECT_THAT(error.text, StartsWith(kRefused + "\n"));
    // The channel's text comes first, then the failed action, then the file, each on a line of its
    // own.
    EXPECT_THAT(error.text, EndsWith("\nError in deleting file.\nCould not delete B.CSV."));
    EXPECT_EQ(error.icon, qor::MessageIcon::Error);
    // C.CSV was selected too but is not sent, because the loop ends at the refusal of B.CSV.
    EXPECT_EQ(SentNames(panel.FileCommands(kDeleteCommand)), (std::vector<std::string>{"A.CSV", "B.CSV"}));
    // A.CSV is missing from the rows, so the list is read again even when the delete ends early;
    // otherwise it would show a file that is gone.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"B.CSV", "C.CSV", "EMPTY.CSV", "NOTE.TXT", "SUB"}));
}

TEST_F(FileListWindow, APacketPanelDeletesAndRenamesByPackets)
{
    RecordingPanel panel(kPackets);
    FillCard(panel);
    Open(panel.Port());
    Connect();
    Select({"A.CSV"});
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.Click(kDelete);
    EXPECT_FALSE(panel.Exists("A.CSV"));
    Select({"B.CSV"});
    // The script is queued first because the click on Rename runs the modal dialog to its end
    // before it returns.
    m_view.OnNextModal([](FakeDialogView& rename) {
        rename.Type(qor::rename_ids::kNewName, "D.CSV");
        rename.Click(qor::kIdOk);
    });
    m_view.Click(kRename);
    EXPECT_TRUE(panel.Exists("D.CSV"));
    // The files did change on the card, so finding no file command for either action shows that
    // the window took the packet route for this panel.
    EXPECT_TRUE(panel.FileCommands(kDeleteCommand).empty());
    EXPECT_TRUE(panel.FileCommands(kRenameCommand).empty());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"C.CSV", "D.CSV", "EMPTY.CSV", "NOTE.TXT", "SUB"}));
    // That one message is the delete question; the rename neither asks nor reports anything.
    EXPECT_EQ(m_prompts.Messages().size(), 1u);
}

// ---- rename -------------------------------------------------------------------------------

TEST_F(FileListWindow, RenameRefusesAnythingButOneFile)
{
    RecordingPanel panel;
    FillCard(panel);
    Open(panel.Port());
    Connect();
    struct Refusal {
        std::vector<std::string> selection;
        const char* message;
    };
    // EMPTY.CSV gets the same message as the folder: an entry of size zero is taken for a
    // directory, whatever its name. The empty selection and the double one have messages of their
    // own.
    const Refusal refusals[] = {
        {{"A.CSV", "B.CSV"}, "Select only one Remote File to be renamed."},
        {{}, "Select Remote File to be renamed."},
        {{"SUB"}, "Select Remote File not Directory."},
        {{"EMPTY.CSV"}, "Select Remote File not Directory."},
    };
    for (const Refusal& r : refusals) {
        // Clicking below the rows clears the selection, so the Ctrl-clicks start from nothing and
        // the case with no names really has none selected.
        m_view.ClickBelowRows(kFileList);
        for (const std::string& name : r.selection) m_view.CtrlClickRow(kFileList, RowOf(name));
        m_prompts.Clear();
        m_window.OnCommand(kRename);  // the button is disabled for these; the handler checks anyway
        ASSERT_EQ(m_prompts.Messages().size(), 1u) << r.message;
        EXPECT_EQ(m_prompts.Messages()[0].text, r.message);
        EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
    }
    // The refusals come before the dialog, so no modal may have run and no rename command may have
    // been sent.
    EXPECT_TRUE(m_view.ModalsRun().empty());
    EXPECT_TRUE(panel.FileCommands(kRenameCommand).empty());
}

TEST_F(FileListWindow, RenameRunsTheDialogAndRenamesOnTheCard)
{
    qorsim::CardFaults faults;
    // Only the last part of this test touches C.CSV, so the two renames before it are not affected
    // by the fault.
    faults.namedResults = {{"C.CSV", 241}};
    RecordingPanel panel({}, faults);
    FillCard(panel);
    Open(panel.Port());
    Connect();

    Select({"A.CSV"});
    m_view.OnNextModal([](FakeDialogView& rename) {
        EXPECT_EQ(rename.GetTitle(), "Rename Remote Panel File Dialog");
        EXPECT_EQ(rename.GetText(qor::rename_ids::kOldName), "A.CSV");
        EXPECT_EQ(rename.GetText(qor::rename_ids::kNewName), "");
        EXPECT_EQ(rename.GetFocus(), qor::rename_ids::kNewName);
        // A valid name is typed before Cancel, so the checks after the click show that the name is
        // dropped and not sent.
        rename.Type(qor::rename_ids::kNewName, "X.CSV");
        rename.Click(qor::kIdCancel);
    });
    m_view.Click(kRename);
    EXPECT_TRUE(panel.FileCommands(kRenameCommand).empty());
    EXPECT_TRUE(panel.Exists("A.CSV"));

    m_view.OnNextModal([](FakeDialogView& rename) {
        rename.Type(qor::rename_ids::kNewName, "NEWNAME.CSV");
        rename.Click(qor::kIdOk);
    });
    m_view.Click(kRename);
    ASSERT_EQ(panel.FileCommands(kRenameCommand).size(), 1u);
    // The old name is the first text and the new name the second; swapping them would ask the
    // panel for a file that does not exist.
    EXPECT_EQ(panel.FileCommands(kRenameCommand)[0].Texts(), (std::vector<std::string>{"A.CSV", "NEWNAME.CSV"}));
    EXPECT_TRUE(panel.Exists("NEWNAME.CSV"));
    EXPECT_EQ(ListedNames().back(), "SUB");
    EXPECT_NE(std::find(ListedNames().begin(), ListedNames().end(), "NEWNAME.CSV"), ListedNames().end());
    EXPECT_TRUE(m_prompts.Messages().empty());

    Select({"C.CSV"});
    m_view.OnNextModal([](FakeDialogView& rename) {
        rename.Type(qor::rename_ids::kNewName, "Z.CSV");
        rename.Click(qor::kIdOk);
    });
    m_view.Click(kRename);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_THAT(m_prompts.Messages()[0].text, StartsWith(kRefused + "\n"));
    EXPECT_THAT(m_prompts.Messages()[0].text, EndsWith("\nError in renaming file.\nCould not rename C.CSV."));
    EXPECT_TRUE(panel.Exists("C.CSV"));
    // The refused rename has to release the wait cursor as well.
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
}

struct NameCase {
    const char* name;
    bool valid;
};

// PrintToString escapes control characters and bytes above 0x7F, so a failing name stays readable
// in the output.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::string(c.name)) << (c.valid ? " valid" : " invalid");
}

class RenameNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(RenameNameRules, IsValidFileName)
{
    EXPECT_EQ(CRenameFileDlg::IsValidFileName(GetParam().name), GetParam().valid) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameNameRules,
    ::testing::Values(NameCase{"DATA0001.CSV", true}, NameCase{"README", true}, NameCase{"A", true},
                      NameCase{"12345678.123", true}, NameCase{"MY LOG.CSV", true}, NameCase{"\xE9T\xE9.CSV", true},
                      NameCase{".CSV", true}, NameCase{"A.B.C", true}, NameCase{"", false},
                      NameCase{"DATA00001.CSV", false}, NameCase{"LONGNAME1.C", false}, NameCase{"LONGNAME1", true},
                      NameCase{"A;B.CSV", false}, NameCase{"A*.CSV", false}, NameCase{"A\"B", false},
                      NameCase{"A+B", false}, NameCase{"A,B", false}, NameCase{"A/B", false}, NameCase{"A:B", false},
                      NameCase{"A<B", false}, NameCase{"A=B", false}, NameCase{"A>B", false}, NameCase{"A?B", false},
                      NameCase{"A[B", false}, NameCase{"A\\B", false}, NameCase{"A]B", false}, NameCase{"A|B", false},
                      NameCase{"A\tB", false}, NameCase{"A\x7F" "B", false}),
    [](const ::testing::TestParamInfo<NameCase>& tested) {
        // The file names hold characters that a test name may not have, so the index makes each
        // one unique; the empty name, for example, becomes Invalid8.
        return (tested.param.valid ? "Valid" : "Invalid") + std::to_string(tested.index);
    });

TEST(RenameFileDialog, ChecksTheNewNameBeforeItCloses)
{
    qortest::ScriptedPrompts prompts;
    CDirData listing;
    // A.CSV, the file being renamed, is in the listing as well, which decides the message that
    // retyping it gets.
    for (const char* name : {"A.CSV", "B.CSV"}) listing.Add(DIR_DATA{name, "10", {}});
    CRenameFileDlg dialog(prompts, "A.CSV", &listing);
    FakeDialogView view(qor::RenameFileTemplate());
    view.Open(dialog);

    struct Attempt {
        const char* typed;
        const char* message;  // empty: the dialog closes
        qor::MessageIcon icon;
    };
    // The attempts run in order on one dialog and depend on each other: the fifth is "not new"
    // only because the fourth was refused and kept. The names b.csv and a.Csv match listed files
    // in another case, so the comparison ignores case. The old name is reported as existing, not
    // as "not new".
    const Attempt attempts[] = {
        {"", "Enter a file name.", qor::MessageIcon::None},
        {"b.csv", "File alredy exists.\nEnter a different file name.", qor::MessageIcon::Error},
        {"a.Csv", "File alredy exists.\nEnter a different file name.", qor::MessageIcon::Error},
        {"LONGNAME1.C", "Invalid File name.\nGive different name.", qor::MessageIcon::Error},
        // The refused name was kept, so typing it again in another case is "not new".
        {"longname1.c", "Enter a new file name.", qor::MessageIcon::Error},
        {"C.CSV", "", qor::MessageIcon::None},
    };
    for (const Attempt& a : attempts) {
        prompts.Clear();
        view.Type(qor::rename_ids::kNewName, a.typed);
        // The focus is moved to OK first, so finding it on the name field afterwards shows that
        // the refusal put it back there.
        view.SetFocus(qor::kIdOk);
        view.PressEnter();
        // An empty message marks the attempt that must succeed. It ends the loop because the
        // dialog is closed and takes no more input.
        if (std::string(a.message).empty()) {
            EXPECT_TRUE(prompts.Messages().empty());
            EXPECT_EQ(view.EndResult(), qor::kIdOk);
            break;
        }
        ASSERT_EQ(prompts.Messages().size(), 1u) << a.typed;
        EXPECT_EQ(prompts.Messages()[0].text, a.message) << a.typed;
        EXPECT_EQ(prompts.Messages()[0].icon, a.icon) << a.typed;
        EXPECT_TRUE(view.IsOpen()) << a.typed;
        EXPECT_EQ(view.GetFocus(), qor::rename_ids::kNewName) << a.typed;
    }
    // The caller reads the accepted name from this member after the dialog has ended.
    EXPECT_EQ(dialog.m_strFileName, "C.CSV");
}

TEST(RenameFileDialog, HelpOpensItsTopic)
{
    qortest::ScriptedPrompts prompts;
    // Without a listing there are no names to compare with, and the dialog still opens.
    CRenameFileDlg dialog(prompts, "A.CSV", nullptr);
    FakeDialogView view(qor::RenameFileTemplate());
    view.Open(dialog);
    view.Click(qor::kIdHelp);
    view.PressF1();
    // The Help button and F1 lead to the same topic, and neither closes the dialog.
    EXPECT_EQ(prompts.HelpTopics(), (std::vector<int>{10004, 10004}));
    EXPECT_TRUE(view.IsOpen());
}

// ---- backup -------------------------------------------------------------------------------

TEST_F(FileListWindow, BackupSelectedSendsOneCommandPerFileOrBacksUpAllWhenAllAreSelected)
{
    RecordingPanel panel;
    // One byte is enough, but the files may not be empty: an entry of size zero would turn Backup
    // Selected off.
    panel.Write("A.CSV", "1");
    panel.Write("B.CSV", "2");
    panel.Write("C.CSV", "3");
    panel.Write("NOTE.TXT", "4");
    Open(panel.Port());
    Connect();

    // Two of three, in the order of the rows (sorted by name, descending).
    m_view.ClickColumn(kFileList, 1);
    // The rows now run C, B, A while the names are selected as A, C, so the order of the commands
    // shows that the window walks the rows and not the clicks.
    Select({"A.CSV", "C.CSV"});
    m_view.Click(kBackupSelected);
    EXPECT_EQ(SentNames(panel.FileCommands(kBackupCommand)), (std::vector<std::string>{"C.CSV", "A.CSV"}));
    EXPECT_TRUE(panel.FileCommands(kBackupAllCommand).empty());
    EXPECT_TRUE(panel.Exists("BACKUP/C.CSV"));

    // All three: the one command that backs up every CSV file.
    panel.ClearRequests();
    // The recorded requests were cleared just before, so the counts below belong to this backup
    // alone. NOTE.TXT stays unselected, so "all" means all CSV files and not all rows.
    Select({"A.CSV", "B.CSV", "C.CSV"});
    m_view.Click(kBackupSelected);
    EXPECT_TRUE(panel.FileCommands(kBackupCommand).empty());
    EXPECT_EQ(panel.FileCommands(kBackupAllCommand).size(), 1u);
    EXPECT_TRUE(panel.Exists("BACKUP/B.CSV"));
    EXPECT_EQ(panel.FileCommands(kListBegin).size(), 1u);  // the list is read again
    EXPECT_TRUE(m_prompts.Messages().empty());              // no backup asks
}

TEST_F(FileListWindow, BackupOfTheOnlyCsvFileBacksUpThatFile)
{
    RecordingPanel panel;
    panel.Write("A.CSV", "1");
    panel.Write("NOTE.TXT", "4");
    Open(panel.Port());
    Connect();
    Select({"A.CSV"});
    m_view.Click(kBackupSelected);
    // One of one CSV files is selected, which is all of them, yet the command for a single file is
    // sent. The switch to the command for all needs more than one CSV file.
    EXPECT_EQ(SentNames(panel.FileCommands(kBackupCommand)), std::vector<std::string>{"A.CSV"});
    EXPECT_TRUE(panel.FileCommands(kBackupAllCommand).empty());
}

TEST_F(FileListWindow, BackupFailuresShowTheirTexts)
{
    qorsim::CardFaults faults;
    faults.namedResults = {{"A.CSV", 241}};
    RecordingPanel panel({}, faults);
    panel.Write("A.CSV", "1");
    panel.Write("B.CSV", "2");
    // C.CSV stays unselected so that two of three files are chosen. With A.CSV and B.CSV alone the
    // selection would be all CSV files, and the window would send the other command.
    panel.Write("C.CSV", "3");
    Open(panel.Port());
    Connect();
    Select({"A.CSV", "B.CSV"});
    m_view.Click(kBackupSelected);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_THAT(m_prompts.Messages()[0].text, StartsWith(kRefused + "\n"));
    EXPECT_THAT(m_prompts.Messages()[0].text, EndsWith("\nUnable to backup A.CSV."));
    EXPECT_EQ(SentNames(panel.FileCommands(kBackupCommand)), std::vector<std::string>{"A.CSV"});  // B not tried

    // Backup All: only the channel's text, the service adds none for it.
    m_prompts.Clear();
    // This failure is set by sub-command and not by file name, since the command for all files is
    // refused as a whole.
    panel.FailFileCommand(kBackupAllCommand, 24);
    m_view.Click(kBackupAll);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_THAT(m_prompts.Messages()[0].text, StartsWith(kRefused + "\n"));
    EXPECT_THAT(m_prompts.Messages()[0].text, ::testing::Not(HasSubstr("backup")));
    EXPECT_EQ(m_view.GetRowCount(kFileList), 3);
}

// ---- what a broken panel sends ------------------------------------------------------------

TEST_F(FileListWindow, ABrokenListingIsShownSortedAndOnlyEverSentBackAsItCame)
{
    RecordingPanel panel;
    const std::string longName(240, 'N');
    const std::string controls = "\x01\x07X\x7F.CSV";
    const std::string latin1 = "\xE9t\xE9.CSV";
    // The listing has to be replaced before connecting, which reads it. After the size the values
    // are year, month, day, hour, minute and second, so BADDATE.CSV has month 13, day 45 and hour
    // 25. The two DUP.CSV entries share a name but differ in size and year.
    panel.ListRaw({{"../../etc/passwd", 10},
                   {"a/b\\c.CSV", 20},
                   {controls, 30},
                   {latin1, 40},
                   {longName, 50},
                   {"DUP.CSV", 60},
                   {"DUP.CSV", 70, 2020},
                   {"BADDATE.CSV", 80, 2021, 13, 45, 25, 61, 61},
                   {"NEGATIVE.CSV", 0xFFFFFFF6u, 0},
                   {"HUGE.CSV", 0x7FFFFFFFu}});
    Open(panel.Port());
    Connect();
    // Nothing is dropped or merged: ten entries give ten rows, the duplicates and the impossible
    // dates included.
    ASSERT_EQ(m_view.GetRowCount(kFileList), 10);
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_EQ(m_view.GetCell(kFileList, 0, 1), "../../etc/passwd");
    EXPECT_EQ(m_view.GetCell(kFileList, 2, 1), "??X?.CSV");
    EXPECT_EQ(m_view.GetCell(kFileList, 3, 1), latin1);  // the view shows it as Latin-1
    EXPECT_EQ(m_view.GetCell(kFileList, 4, 1), longName);
    EXPECT_EQ(m_view.GetCell(kFileList, 7, 3), "Invalid DateTime");
    // The size is shown as a signed 32-bit number: 0xFFFFFFF6 is 4294967286, and less 4294967296
    // that is -10.
    EXPECT_EQ(m_view.GetCell(kFileList, 8, 2), "-10");
    EXPECT_EQ(m_view.GetCell(kFileList, 8, 3), "Invalid DateTime");

    // Every column, both directions: each entry stays in the list exactly once.
    for (int column : {1, 2, 3, 3, 2, 1}) {
        m_view.ClickColumn(kFileList, column);
        std::set<int> entries;
        // The item data is the entry's index in the listing. Ten different values with 0 as the
        // lowest and 9 as the highest can only be 0 to 9, each once.
        for (int r = 0; r < 10; ++r) entries.insert(m_window.GetItemData(r));
        EXPECT_EQ(entries.size(), 10u) << column;
        EXPECT_EQ(*entries.begin(), 0);
        EXPECT_EQ(*entries.rbegin(), 9);
    }

    // The rename dialog shows the name readably; a delete sends the very bytes listed.
    m_view.ClickRow(kFileList, RowOf("??X?.CSV"));
    m_view.OnNextModal([](FakeDialogView& rename) {
        EXPECT_EQ(rename.GetText(qor::rename_ids::kOldName), "??X?.CSV");
        // Cancelling keeps the row selected, so the Ctrl-click that follows adds a second file to
        // it.
        rename.Click(qor::kIdCancel);
    });
    m_view.Click(kRename);
    m_view.CtrlClickRow(kFileList, RowOf("../../etc/passwd"));
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.Click(kDelete);
    const auto deletes = panel.FileCommands(kDeleteCommand);
    // The check in the loop would pass without a single command, so an empty list has to fail
    // first.
    ASSERT_FALSE(deletes.empty());
    // Either name may come first, depending on the order of the rows. In both cases the bytes must
    // be those of the listing, not the question marks on the screen.
    for (const auto& d : deletes)
        EXPECT_THAT(d.Texts(), ::testing::AnyOf(ElementsAre(controls), ElementsAre("../../etc/passwd")));
    // The emulated card refuses such names; the refusal is shown and nothing else happens.
    ASSERT_EQ(m_prompts.Messages().size(), 2u);
    // The first message is the delete question, and this second one is the error.
    EXPECT_THAT(m_prompts.Messages()[1].text, HasSubstr("Error in deleting file."));
}

TEST_F(FileListWindow, ThousandsOfEntriesListAndSort)
{
    RecordingPanel panel;
    std::vector<RawListEntry> entries;
    // 7919 shares no factor with 5000, so the product modulo 5000 gives each number from 0 to 4999
    // once, in mixed order: 0, 2919, 838 and so on. The names are therefore unique and arrive
    // unsorted.
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.CSV", (i * 7919) % 5000);
        // Every third entry has an impossible date.
        const int month = i % 3 == 0 ? 0 : 1 + i % 12;
        // The size is i itself. For i = 5 the date is 2005, month 6, day 6; days stop at 28, so
        // they exist in every month and only month 0 makes a date invalid.
        entries.push_back({name, static_cast<std::uint32_t>(i), 2000 + i % 20, month, 1 + i % 28});
    }
    panel.ListRaw(entries);
    Open(panel.Port());
    Connect();
    ASSERT_EQ(m_view.GetRowCount(kFileList), 5000);
    m_view.ClickColumn(kFileList, 1);
    // The first click on the name column sorts descending, so the highest number is on top.
    EXPECT_EQ(m_view.GetCell(kFileList, 0, 1), "F04999.CSV");
    // Column 0 counts the rows from 1 and does not move with the entries: the last row now holds
    // F00000.CSV, which was sent first, and still shows 5000.
    EXPECT_EQ(m_view.GetCell(kFileList, 4999, 0), "5000");
    m_view.ClickColumn(kFileList, 2);
    // The texts are compared as numbers, because as text "10" would come before "9". Unlike the
    // names, the first click on the size column sorts ascending.
    for (int r = 1; r < 5000; ++r)
        ASSERT_LE(std::stoi(m_view.GetCell(kFileList, r - 1, 2)), std::stoi(m_view.GetCell(kFileList, r, 2))) << r;
    // Dates, a third of them invalid: no order to check, but every entry stays listed once.
    m_view.ClickColumn(kFileList, 3);
    // A comparison that is inconsistent for invalid dates could lose or repeat entries while
    // sorting; 5000 different indexes in 5000 rows rule that out.
    std::set<int> seen;
    for (int r = 0; r < 5000; ++r) seen.insert(m_window.GetItemData(r));
    EXPECT_EQ(seen.size(), 5000u);
}

// ---- the window's other commands -------------------------------------------------------------

TEST_F(FileListWindow, AboutHelpAndTheWaysToClose)
{
    // The window is opened without a panel, since none of these commands needs a connection.
    m_view.Open(m_window);
    std::string version;
    // The script runs inside the menu call below, so the text is copied out by reference and
    // checked after the dialog has closed.
    m_view.OnNextModal([&](FakeDialogView& about) {
        version = about.GetText(qor::about_ids::kVersion);
        about.Click(qor::kIdOk);
    });
    m_view.ChooseSystemMenuItem(kAboutCommand);
    EXPECT_EQ(version, " 1.1.12");
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{100});
    m_view.Click(qor::kIdHelp);
    m_view.PressF1();
    EXPECT_EQ(m_prompts.HelpTopics(), (std::vector<int>{10001, 10001}));
    m_view.CloseBox();
    EXPECT_EQ(m_view.EndResult(), qor::kIdCancel);

    for (const auto& [press, result] : {std::pair{&FakeDialogView::PressEnter, qor::kIdOk},
                                        std::pair{&FakeDialogView::PressEscape, qor::kIdCancel}}) {
        // Window and view are new for each key, so the end result comes from that key and not from
        // an earlier close.
        CQorFileListDlg window(m_shell);
        FakeDialogView view(qor::MainWindowTemplate());
        view.Open(window);
        (view.*press)();
        EXPECT_EQ(view.EndResult(), result);
    }
}

}  // namespace
