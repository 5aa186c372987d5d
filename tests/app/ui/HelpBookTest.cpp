/*
 * Tests the help book built beside the test program, both as data and as a window on screen. Two
 * tests read its pages through wxHtmlHelpData and wxFileSystem; the other two open it through
 * CHelpBook. Opening help or a modal dialog holds up the calling code until the window is left, so
 * repeating timers act as the user: one leaves the help window, another presses the buttons of the
 * dialog that asks for help. A timer must therefore be running before the call that opens its
 * window.
 */
#include "app/HelpTopics.h"
#include "app/ui/HelpBook.h"
#include "card/DirData.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxPromptService.h"
#include "dialog/ui/WxText.h"
#include "panels/IPAddressSelectionDlg.h"
#include "resources/MainWindowTemplates.h"
#include "resources/PanelListTemplates.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/ui/GuiTestSupport.h"
#include "window/RenameFileDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpdlg.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>

namespace {

// Goes two levels up from the test executable and down into app, so a test at build/tests/x looks
// for the book that belongs to build/app/QorFileManager. Moving either program in the build tree
// breaks this path.
std::filesystem::path BuiltBook()
{
    const std::filesystem::path tests = qor::ui::FromWx(wxStandardPaths::Get().GetExecutablePath());
    return HelpBookPath(tests.parent_path().parent_path() / "app" / "QorFileManager");
}

// Searches the top-level windows by type, since the tests have no handle on the window that the
// book creates. Hidden ones are passed over, and the result is null while no help is up.
wxHtmlHelpDialog* ShownHelpDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* help = dynamic_cast<wxHtmlHelpDialog*>(w); help != nullptr && help->IsShown()) return help;
    return nullptr;
}

wxDialog* ShownDialogTitled(const wxString& title)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d != nullptr && d->IsShown() && d->GetTitle() == title) return d;
    return nullptr;
}

// The ways a user leaves the help window.
enum class HelpExit { CloseButton, Escape, CloseBox };

void LeaveHelp(wxHtmlHelpDialog* help, HelpExit how)
{
    switch (how) {
    case HelpExit::CloseButton:
        qorguitest::Press(help, wxID_OK);
        break;
    case HelpExit::Escape: {
        // The key event is handed straight to the window, so the test does not depend on the
        // desktop giving it keyboard focus.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(help);
        help->ProcessWindowEvent(escape);
        break;
    }
    case HelpExit::CloseBox:
        help->Close();
        break;
    }
}

// Leaves every help window that comes up, the chosen way, and notes whose child it was.
class HelpLeaver {
public:
    // The ticks arrive while the help window is holding up its caller, which is why a count in
    // parents can be checked as soon as ShowHelpTopic returns. Ticks with no help on screen do
    // nothing, so one leaver serves several help windows in turn.
    explicit HelpLeaver(HelpExit how)
    {
        m_timer.Bind(wxEVT_TIMER, [this, how](wxTimerEvent&) {
            wxHtmlHelpDialog* help = ShownHelpDialog();
            if (help == nullptr) return;
            // Read before the window is left, because leaving it may end its life.
            parents.push_back(help->GetParent());
            LeaveHelp(help, how);
        });
        m_timer.Start(30);
    }

    // One entry for each help window left, in order. The pointers are for comparing: a dialog
    // noted here may be gone by the time a test looks.
    std::vector<wxWindow*> parents;

private:
    wxTimer m_timer;
};

}  // namespace

// The help book built beside the program holds a page for every topic the windows ask for.
TEST(HelpBook, EveryTopicHasItsPage)
{
    const std::filesystem::path book = BuiltBook();
    ASSERT_TRUE(std::filesystem::exists(book)) << book;

    // Lets wxFileSystem open pages inside an archive. The static initialiser adds the handler
    // once, even if the test is repeated in one process, and wxFileSystem owns the handler from
    // then on.
    static const bool s_archives = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    static_cast<void>(s_archives);
    wxHtmlHelpData data;
    ASSERT_TRUE(data.AddBook(qor::ui::ToWx(book.string())));
    wxFileSystem files;
    const char* pages[] = {"main-window.html", "panel-list-manager.html", "entry-dialog.html", "rename-dialog.html"};
    // The topic's distance from kMainWindow is the index into pages, so the ids must be
    // consecutive and in the order of that table. A topic added to this range needs its page added
    // there too.
    for (int topic = help_topic::kMainWindow; topic <= help_topic::kRenameDialog; ++topic) {
        const wxString url = data.FindPageById(topic);
        EXPECT_TRUE(url.EndsWith(pages[topic - help_topic::kMainWindow])) << topic << " -> " << url;
        std::unique_ptr<wxFSFile> page(files.OpenFile(url));
        ASSERT_NE(page, nullptr) << url;
        // More than 500 bytes tells a page with content from an empty one.
        EXPECT_GT(page->GetStream()->GetSize(), 500u) << url;
    }
    EXPECT_TRUE(data.FindPageById(10005).empty());
}

// Help asked for in a dialog that has closed since: the next help, from the main window,
// opens over the main window, and the book goes quietly at the end.
TEST(HelpBook, HelpOutlivesTheDialogItWasFirstShownOver)
{
    const std::filesystem::path bookFile = BuiltBook();
    ASSERT_TRUE(std::filesystem::exists(bookFile)) << bookFile;
    struct Opener {
        const char* title;
        std::function<int(wxWindow*, qor::IPromptService&)> run;
    };
    CDirData listing;
    const Opener openers[] = {
        {"Panel List Manager",
         [](wxWindow* parent, qor::IPromptService& prompts) {
             CIPAddressSelectionDlg manager(prompts);
             return qor::ui::RunModalDialog(parent, qor::PanelListManagerTemplate(), manager);
         }},
        {"Rename Remote Panel File Dialog",
         [&listing](wxWindow* parent, qor::IPromptService& prompts) {
             CRenameFileDlg rename(prompts, "LOG1.CSV", &listing);
             return qor::ui::RunModalDialog(parent, qor::RenameFileTemplate(), rename);
         }},
    };
    for (const Opener& opener : openers) {
        for (HelpExit how : {HelpExit::CloseButton, HelpExit::Escape, HelpExit::CloseBox}) {
            SCOPED_TRACE(testing::Message() << opener.title << ", help left by " << static_cast<int>(how));
            qortest::ScriptedPrompts bookPrompts;
            // Held by pointer so that the book can be destroyed at a chosen moment, while the main
            // window still exists.
            auto book = std::make_unique<CHelpBook>(qor::ui::ToWx(bookFile.string()), bookPrompts);
            qor::ui::CWxPromptService prompts("Help test", [&](int topic) { book->ShowHelpTopic(topic); });
            auto* main = new wxDialog(nullptr, wxID_ANY, "Main");
            main->Show();
            qorguitest::Flush();

            // In the dialog: Help, then the dialog closes.
            HelpLeaver leaver(how);
            bool asked = false;
            wxTimer driver;
            // opener.run blocks until its dialog closes, so the presses must come from a timer
            // started before it.
            driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                wxDialog* dialog = ShownDialogTitled(opener.title);
                if (dialog == nullptr || asked) return;
                // Set before the first press: pressing Help opens another window whose event loop
                // keeps this timer ticking, and a later tick would find the dialog still shown and
                // ask again.
                asked = true;
                dialog->SetFocus();
                qorguitest::Press(dialog, qor::kIdHelp);
                // Reached once the help window has been left, so the dialog closes with the book
                // already used over it.
                qorguitest::Press(dialog, qor::kIdCancel);
            });
            driver.Start(30);
            EXPECT_EQ(opener.run(main, prompts), qor::kIdCancel);
            driver.Stop();
            qorguitest::Flush();
            ASSERT_TRUE(asked);
            ASSERT_EQ(leaver.parents.size(), 1u);

            // Back in the main window: Help again.
            main->SetFocus();
            qorguitest::Flush();
            book->ShowHelpTopic(help_topic::kMainWindow);
            ASSERT_EQ(leaver.parents.size(), 2u);
            // The second help must hang on the main window and not on the dialog that has closed
            // since.
            EXPECT_EQ(leaver.parents[1], main);
            EXPECT_TRUE(bookPrompts.Messages().empty());

            // The book goes first, then the window that its help was last shown over.
            book.reset();
            main->Destroy();
            qorguitest::Flush();
        }
    }
}

// A topic the book lacks is reported, and the book opens at its contents: one help window.
TEST(HelpBook, AMissingTopicIsReportedAndTheContentsShown)
{
    const std::filesystem::path bookFile = BuiltBook();
    ASSERT_TRUE(std::filesystem::exists(bookFile)) << bookFile;
    qortest::ScriptedPrompts prompts;
    CHelpBook book(qor::ui::ToWx(bookFile.string()), prompts);
    HelpLeaver leaver(HelpExit::CloseButton);
    book.ShowHelpTopic(10005);
    // The id appears in decimal and in hex: 10005 is 0x2715.
    EXPECT_EQ(prompts.OnlyMessage(), "Help Id 10005 (0x2715) not found.");
    EXPECT_EQ(leaver.parents.size(), 1u);
}

// The viewer's Filters page has a page of its own in the book's contents, which says what
// bounds the dates while the cache is empty.
TEST(HelpBook, TheFiltersPageIsInTheContents)
{
    const std::filesystem::path book = BuiltBook();
    static const bool s_archives = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    static_cast<void>(s_archives);
    wxHtmlHelpData data;
    ASSERT_TRUE(data.AddBook(qor::ui::ToWx(book.string())));
    wxString url;
    const wxHtmlHelpDataItems& contents = data.GetContentsArray();
    // A title that is not in the contents leaves url empty, and the assertion after the loop then
    // fails before a page is opened.
    for (std::size_t i = 0; i < contents.size(); ++i)
        if (contents[i].name == "Filtering the viewed records") url = contents[i].GetFullPath();
    ASSERT_TRUE(url.EndsWith("data-viewer-filters.html")) << url;
    wxFileSystem files;
    std::unique_ptr<wxFSFile> page(files.OpenFile(url));
    ASSERT_NE(page, nullptr) << url;
    wxString text;
    wxStringOutputStream out(&text);
    page->GetStream()->Read(out);
    // The sentence may be wrapped in the page's source, so line ends become spaces before the
    // search.
    text.Replace("\n", " ");
    EXPECT_TRUE(text.Contains("When the cache is empty, the times of the file's first and last records bound the dates"));
}
