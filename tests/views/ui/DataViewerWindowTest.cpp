// The real data viewer opened from the real main window on the demonstration log of the
// emulated panel: the sheet and its Read Data page after the first read, the pages growing
// with the window and a shrink below the first size refused, then a read of all 150,000
// records with the progress window shown while the viewer takes no input. Screenshots
// (screenshots/ beside the test program) show each step.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/MainWindowTemplates.h"
#include "resources/ViewerTemplates.h"
#include "sim/DemoCard.h"
#include "tests/support/CardSim.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/ui/GuiTestSupport.h"
#include "window/QorFileListDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <fstream>
#include <functional>

using namespace qorguitest;
using namespace qor::read_page_ids;

namespace {

using qor::ui::CTemplateDialog;

// Runs a step function every 20 ms on the GUI thread. Timer events are delivered only while an
// event loop runs, so it keeps ticking inside the loops that the viewer and its progress window
// run, where the test body itself is held up.
class Ticker final : public wxTimer {
public:
    // The function is stored by the initializer before Start runs in the body, so Notify cannot
    // meet an empty m_tick.
    explicit Ticker(std::function<void()> tick) : m_tick(std::move(tick)) { Start(20); }
    void Notify() override { m_tick(); }

private:
    std::function<void()> m_tick;
};

// Searches the live top level windows at each call and compares template ids, because the test
// holds no pointer to dialogs that the program opens by itself. Gives nullptr while no such dialog
// is shown, which the steps use both to wait for a window and to see that it has gone.
CTemplateDialog* ShownDialog(int templateId)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CTemplateDialog*>(w); d != nullptr && d->Template().id == templateId && d->IsShown())
            return d;
    return nullptr;
}

// Clicks with real mouse input, 8 pixels in from the left edge at half height, which is where a
// check box or radio button has its mark. The click is only queued here, so a caller has to look
// for its effect on a later tick. The window must be in front, or the click lands on whatever
// covers it.
void ClickOn(wxUIActionSimulator& user, wxWindow* control)
{
    user.MouseMove(control->GetScreenRect().GetPosition() + wxPoint(8, control->GetSize().y / 2));
    user.MouseClick();
}

// Brings the real main window to the point where one log is selected and View Data can be pressed.
// Each test starts from there with its own card, documents folder and settings.
class DataViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const qorsim::DemoLog& log : qorsim::DemoLogs())
            if (log.name == "DATALOG.CSV") m_card.Write(log.name, qorsim::DemoLogText(log));
        // The panel entry points at the loopback address and the port of the simulated card, so
        // Connect goes over a real socket to this process.
        m_shell.m_panelList.Add(CNameIpRec("Emulated panel", {127, 0, 0, 1}, m_card.Port()));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::MainWindowTemplate(), m_window);
        m_main = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_main->IsShownOnScreen(); }));
        Press(m_main, qor::main_ids::kConnect);
        ASSERT_TRUE(m_prompts.Messages().empty());
        auto* list = dynamic_cast<qor::ui::CVirtualListCtrl*>(m_main->FindWindow(qor::main_ids::kFileList));
        ASSERT_EQ(list->GetItemCount(), 1);
        m_main->Raise();
        // A mouse click on the row, rather than a call that selects it, sends the list's own
        // events. View Data becomes enabled in response, and the wait below needs that before a
        // test may press it.
        wxRect row;
        list->GetItemRect(0, row);
        m_user.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(30, row.height / 2)));
        m_user.MouseClick();
        ASSERT_TRUE(WaitFor([&] { return m_main->FindWindow(qor::main_ids::kViewData)->IsThisEnabled(); }));
    }

    // The view goes first and the queued events are handled next, while m_window and the shell it
    // refers to still exist. Left to the member destructors, the window's deletion would still be
    // pending when they are gone.
    void TearDown() override
    {
        m_view.reset();
        Flush();
    }

    // The order of these members matters: m_shell is built from the loader, store, prompts and
    // documents above it, m_window from m_shell, and m_view shows m_window. Destruction runs the
    // other way round.
    qortest::CardSim m_card;
    qortest::TempDir m_documents;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    // The drive list is replaced by the temporary folder alone, so the window's local side does
    // not depend on the drives of the machine.
    CQorFileListDlg m_window{m_shell, [this] {
                                 return std::vector<DRIVE_ROOT>{{m_documents.Path(), "", qor::TreeIcon::Drive}};
                             }};
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    // Borrowed from m_view, and so not to be used after TearDown resets it.
    CTemplateDialog* m_main = nullptr;
    wxUIActionSimulator m_user;
};

}  // namespace

TEST_F(DataViewerWindow, ShowsTheLogGrowsWithTheWindowAndReadsAllOfItWithProgress)
{
    // Each step waits for its condition, acts once and names the next step. A tick that finds the
    // condition unmet just returns and tries again 20 ms later.
    enum class Step { Opened, Grown, Shrunk, ChooseAll, Reading, Read, Done };
    Step step = Step::Opened;
    CTemplateDialog* sheet = nullptr;
    wxNotebook* book = nullptr;
    wxWindow* page = nullptr;
    wxSize initial;
    wxRect bookBefore;
    wxSize pageBefore;
    wxRect closeBefore;
    int settle = 0;
    std::string firstRecordSet;
    std::vector<std::string> tabs;
    bool buttonsHidden = false;
    bool grew = false;
    bool shrinkRefused = false;
    bool disabledWhileReading = false;
    bool progressShown = false;
    std::string readingStatus;
    std::string allRecordSet;
    std::string allCachePane;
    int ticks = 0;
    // The locals are captured by reference and the checks are made after the viewer has closed.
    // The steps only record what they see, so a wrong value does not leave the viewer open with
    // nobody to close it.
    Ticker ticker([&] {
        // 3000 ticks of 20 ms are about a minute. Past that the sheet is cancelled, since
        // otherwise the Press that opened it would not return and the test would hang.
        if (++ticks > 3000) {
            ADD_FAILURE() << "the viewer did not get through its steps";
            if (sheet != nullptr) Press(sheet, qor::kIdCancel);
            step = Step::Done;
        }
        switch (step) {
        case Step::Opened:
            sheet = ShownDialog(qor::FileDataSheetTemplate().id);
            // A sheet that is disabled is still busy with its first read, so its texts are not
            // taken yet.
            if (sheet == nullptr || !sheet->IsEnabled() || !sheet->IsShownOnScreen()) return;
            // Some rounds of events for the window to be drawn.
            if (++settle < 10) return;
            book = dynamic_cast<wxNotebook*>(sheet->FindWindow(qor::sheet_ids::kTabControl));
            page = book->GetPage(0);
            for (std::size_t i = 0; i < book->GetPageCount(); ++i) tabs.push_back(book->GetPageText(i).utf8_string());
            firstRecordSet = dynamic_cast<wxTextCtrl*>(page->FindWindow(kRecordSet))->GetValue().utf8_string();
            buttonsHidden = !sheet->FindWindow(qor::sheet_ids::kPrint)->IsShown() &&
                            !sheet->FindWindow(qor::sheet_ids::kGraphType)->IsShown() &&
                            !sheet->FindWindow(qor::sheet_ids::kExport)->IsShown() &&
                            !sheet->FindWindow(qor::kIdOk)->IsShown();
            // These sizes and positions are the base for the later steps, so they are taken before
            // the first SetSize.
            initial = sheet->GetSize();
            bookBefore = book->GetRect();
            pageBefore = page->GetSize();
            closeBefore = sheet->FindWindow(qor::kIdCancel)->GetRect();
            Screenshot("viewer-opened", sheet);
            sheet->SetSize(initial + wxSize(150, 100));
            step = Step::Grown;
            return;
        case Step::Grown:
            // The tab control gives its page the new size a little later.
            if (sheet->GetSize() != initial + wxSize(150, 100) || page->GetSize() == pageBefore) return;
            // The tab control keeps its corner and takes the whole growth, its page grows by the
            // same amount, and Close keeps its size but moves by it.
            grew = book->GetRect() == wxRect(bookBefore.GetPosition(), bookBefore.GetSize() + wxSize(150, 100)) &&
                   page->GetSize() == pageBefore + wxSize(150, 100) &&
                   sheet->FindWindow(qor::kIdCancel)->GetPosition() == closeBefore.GetPosition() + wxSize(150, 100);
            Screenshot("viewer-grown", sheet);
            // Asks for 100 pixels less than the first size in both directions, coming from 150 by
            // 100 more. A sheet that keeps its minimum stops at exactly the first size.
            sheet->SetSize(initial - wxSize(100, 100));
            step = Step::Shrunk;
            return;
        case Step::Shrunk:
            shrinkRefused = sheet->GetSize() == initial;
            // Sets the first size again, so that the clicks that follow find the same layout even
            // if the shrink went through.
            sheet->SetSize(initial);
            sheet->Raise();
            ClickOn(m_user, page->FindWindow(kAll));
            step = Step::ChooseAll;
            return;
        case Step::ChooseAll:
            // The second click waits until the radio button has taken the first. Otherwise the
            // read could start with the earlier choice of records.
            if (!dynamic_cast<wxRadioButton*>(page->FindWindow(kAll))->GetValue()) return;
            ClickOn(m_user, page->FindWindow(kClearAndAdd));
            step = Step::Reading;
            return;
        case Step::Reading: {
            CTemplateDialog* progress = ShownDialog(qor::ProgressTemplate().id);
            if (progress == nullptr) return;
            auto* bar = dynamic_cast<qor::ui::CTextProgressCtrl*>(progress->FindWindow(qor::progress_ids::kBar));
            // Passes over a bar with a small range and waits for 30 percent, so that the picture
            // and the status text come from the middle of the long read.
            if (bar->State().GetUpper() < 1000 || bar->State().Percent() < 30) return;
            progressShown = progress->IsShownOnScreen();
            // Opened left this counter at 10. Without the reset the Read step would wait 10 rounds
            // instead of 20.
            settle = 0;
            disabledWhileReading = !sheet->IsEnabled() && !page->IsEnabled();
            readingStatus = progress->FindWindow(qor::progress_ids::kStatus)->GetLabel().utf8_string();
            Screenshot("viewer-reading-all", progress);
            step = Step::Read;
            return;
        }
        case Step::Read: {
            // Both conditions are needed: the read is over only when the progress window has gone
            // and the sheet takes input again.
            if (!sheet->IsEnabled() || ShownDialog(qor::ProgressTemplate().id) != nullptr) return;
            if (++settle < 20) return;
            allRecordSet = dynamic_cast<wxTextCtrl*>(page->FindWindow(kRecordSet))->GetValue().utf8_string();
            allCachePane = page->FindWindow(kCachePane)->GetLabel().utf8_string();
            Screenshot("viewer-read-all", sheet);
            Press(sheet, qor::kIdCancel);
            step = Step::Done;
            return;
        }
        case Step::Done:
            return;
        }
    });
    {
        // Press returns once the viewer is closed, so all the steps run inside this call. The
        // braces end the loop before the ticker is stopped and the results are checked.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        Press(m_main, qor::main_ids::kViewData);
    }
    ticker.Stop();

    EXPECT_EQ(step, Step::Done);
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Read Data", "Filters", "Data View", "Graph View"}));
    // The first read takes the newest ten records: 149991 to 150000.
    EXPECT_EQ(firstRecordSet, "(149991 - 150000)");
    EXPECT_TRUE(buttonsHidden);
    EXPECT_TRUE(grew);
    EXPECT_TRUE(shrinkRefused);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(disabledWhileReading);
    // The count in the middle depends on the moment of the tick, so only the two ends of the text
    // are compared.
    EXPECT_TRUE(readingStatus.starts_with("Reading ") && readingStatus.ends_with(" of 150000 records..."))
        << readingStatus;
    EXPECT_EQ(allRecordSet, "(1 - 150000)");
    EXPECT_TRUE(allCachePane.starts_with("Total Records: 150000\n\nFirst record logged at: Mon, Feb 01, 2021, 00:00:00"))
        << allCachePane;
    EXPECT_EQ(ShownDialog(qor::FileDataSheetTemplate().id), nullptr);
    EXPECT_TRUE(m_main->IsEnabled());
}

TEST_F(DataViewerWindow, FollowsTheLogAsThePanelAppendsToItIntoTheReadPageAndTheDataView)
{
    // Five more records as the panel logs them: the last one again, ten seconds apart (the log
    // ends in the morning, so no day turns).
    std::string last;
    for (const qorsim::DemoLog& log : qorsim::DemoLogs())
        if (log.name == "DATALOG.CSV") {
            // The search starts one character before the final line break, so it finds the break
            // that ends the record before. What follows it is the last record with its own line
            // break.
            const std::string text = qorsim::DemoLogText(log);
            last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        }
    // Guards the offsets used below: the date fills characters 0 to 9, the time 11 to 18, and the
    // comma after it is character 19.
    ASSERT_EQ(last.substr(10, 10), ",08:39:50,");
    std::string more;
    for (int k = 1; k <= 5; ++k) {
        // For k = 1 this is 31190 + 10 = 31200 seconds, printed as 08:40:00; for k = 5 it is
        // 31240, or 08:40:40.
        const int seconds = 8 * 3600 + 39 * 60 + 50 + k * 10;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        more += last.substr(0, 11) + time + last.substr(19);
    }
    enum class Step { Opened, Following, DataView, Growing, Done };
    Step step = Step::Opened;
    CTemplateDialog* sheet = nullptr;
    wxNotebook* book = nullptr;
    wxWindow* readPage = nullptr;
    qor::ui::CVirtualListCtrl* list = nullptr;
    int settle = 0;
    int ticks = 0;
    std::string lastRow;
    std::string recordSet;
    bool atEnd = false;
    Ticker ticker([&] {
        // About 30 seconds at 20 ms a tick.
        if (++ticks > 1500) {
            ADD_FAILURE() << "the viewer did not get through its steps";
            if (sheet != nullptr) Press(sheet, qor::kIdCancel);
            step = Step::Done;
        }
        switch (step) {
        case Step::Opened:
            sheet = ShownDialog(qor::FileDataSheetTemplate().id);
            if (sheet == nullptr || !sheet->IsEnabled() || !sheet->IsShownOnScreen() || ++settle < 10) return;
            book = dynamic_cast<wxNotebook*>(sheet->FindWindow(qor::sheet_ids::kTabControl));
            readPage = book->GetPage(0);
            // The interval is filled in before Follow is clicked, so that following starts with
            // it. ChangeValue sends no text event.
            dynamic_cast<wxTextCtrl*>(readPage->FindWindow(kFollowInterval))->ChangeValue("1");
            sheet->Raise();
            ClickOn(m_user, readPage->FindWindow(kFollow));
            step = Step::Following;
            return;
        case Step::Following:
            if (!dynamic_cast<wxCheckBox*>(readPage->FindWindow(kFollow))->GetValue()) return;
            // SetSelection sends the page change events as a click on the tab would, which
            // ChangeSelection does not.
            book->SetSelection(2);
            step = Step::DataView;
            return;
        case Step::DataView:
            list = dynamic_cast<qor::ui::CVirtualListCtrl*>(book->GetPage(2)->FindWindow(qor::data_view_ids::kList));
            // Ten rows are the records of the first read. Appending only after they are listed
            // makes the later count of 15 the work of following alone.
            if (list == nullptr || list->GetItemCount() != 10 || !sheet->IsEnabled()) return;
            // Brings the last row into view, the position from which the list is expected to move
            // along with new records.
            list->EnsureVisible(9);
            {
                // The inner block closes the stream, so all five lines are in the file before the
                // next tick. Binary mode keeps the line breaks as they are in the log.
                std::ofstream log(m_card.Path("DATALOG.CSV"), std::ios::binary | std::ios::app);
                log << more;
            }
            step = Step::Growing;
            return;
        case Step::Growing:
            if (list->GetItemCount() != 15) return;
            lastRow = list->CellText(14, 0);
            // Row 14 is the last of 15, so it is in view when the top row plus the rows per page
            // reach 15, for example 3 + 12.
            atEnd = list->GetTopItem() + list->GetCountPerPage() >= 15;
            recordSet = dynamic_cast<wxTextCtrl*>(readPage->FindWindow(kRecordSet))->GetValue().utf8_string();
            Screenshot("viewer-following", sheet);
            Press(sheet, qor::kIdCancel);
            step = Step::Done;
            return;
        case Step::Done:
            return;
        }
    });
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        Press(m_main, qor::main_ids::kViewData);
    }
    ticker.Stop();

    EXPECT_EQ(step, Step::Done);
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_EQ(lastRow, "150005");
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(recordSet, "(149991 - 150005)");
    EXPECT_EQ(ShownDialog(qor::FileDataSheetTemplate().id), nullptr);
}
