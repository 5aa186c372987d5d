// The real Data View page on the demonstration log with all 150,000 records cached: the
// virtual list with its columns fitted to their texts, the Export button shown, the keys that
// move through the rows and find a record, a click on a column header that sorts the rows and
// marks the header, and a resize of the sheet that the table follows.
// Screenshots (screenshots/ beside the test program) show the table before and after the sort.

#include "views/FileDataPage.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "sim/DemoCard.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/ui/GuiTestSupport.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

namespace {

using namespace qorguitest;
using qor::data_view_ids::kList;

constexpr int kDataViewPage = 2;

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

TEST(DataViewPageWindow, ShowsAllRecordsOfTheDemonstrationLogTakesItsKeysAndSortsOnAHeaderClick)
{
    std::string text;
    for (const qorsim::DemoLog& log : qorsim::DemoLogs())
        if (log.name == "DATALOG.CSV") text = qorsim::DemoLogText(log);
    CMemoryDataLogSource source(text);
    qortest::ScriptedPrompts prompts;
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    ASSERT_TRUE(file.Open("DATALOG.CSV"));
    auto pages = MakeViewerPages(session, prompts);
    auto* page = dynamic_cast<CFileDataPage*>(pages[kDataViewPage].get());
    ASSERT_NE(page, nullptr);
    CFileDataSheet sheet("Data from DATALOG.CSV", std::move(pages));

    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    auto view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), sheet);
    qor::ui::CTemplateDialog* window = view->Window();
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    file.ReadRecords(ReadMode::All, 0);
    session.NoteCacheChanged();
    ASSERT_EQ(session.Cache().Size(), 150000u);
    window->Raise();
    ASSERT_TRUE(sheet.SetActivePage(kDataViewPage));
    sheet.UpdateSheetButtons();

    auto* book = dynamic_cast<wxNotebook*>(window->FindWindow(qor::sheet_ids::kTabControl));
    wxWindow* pageWindow = book->GetPage(kDataViewPage);
    auto* list = dynamic_cast<qor::ui::CVirtualListCtrl*>(pageWindow->FindWindow(kList));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->GetItemCount() == 150000 && window->IsEnabled(); }));
    EXPECT_FALSE(session.IsDataViewDirty());
    EXPECT_TRUE(window->FindWindow(qor::sheet_ids::kExport)->IsShown());
    EXPECT_EQ(book->GetPageText(kDataViewPage), "Data View");
    ASSERT_EQ(list->GetColumnCount(), 8);
    const std::vector<std::string> headers = {"#", "Date & Time", "Flow", "Level", "Tank_Temp", "Pump", "Valve", "Alarm"};
    for (int c = 0; c < 8; ++c) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, heading);
        EXPECT_EQ(heading.GetText().utf8_string(), headers[static_cast<std::size_t>(c)]);
    }
    EXPECT_EQ(list->GetItemText(0, 0), "1");
    EXPECT_EQ(list->GetItemText(0, 1), "Mon, Feb 01, 2021, 00:00:00");
    EXPECT_EQ(list->GetItemText(149999, 0), "150000");
    // Every column shows its widest text whole: the time column is as wide as that text needs.
    EXPECT_GE(list->GetColumnWidth(1), list->GetTextExtent(list->GetItemText(0, 1)).x);
    EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent("150000").x);
    Screenshot("data-view-loaded", window);

    // The keys move through all the rows; digits typed find a record by its index.
    const auto focused = [&] { return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)); };
    const auto inView = [&](int row) { return list->GetTopItem() <= row && row < list->GetTopItem() + list->GetCountPerPage(); };
    wxUIActionSimulator user;
    list->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return list->IsDescendant(wxWindow::FindFocus()); }));
    struct Key {
        const char* what;
        int key;
        int row;
    };
    const Key keys[] = {
        {"End", WXK_END, 149999},
        {"Page Up", WXK_PAGEUP, 149999 - (list->GetCountPerPage() - 1)},
        {"Home", WXK_HOME, 0},
        {"Down", WXK_DOWN, 1},
        {"Page Down", WXK_PAGEDOWN, list->GetCountPerPage()},
    };
    for (const Key& k : keys) {
        user.Char(k.key);
        EXPECT_TRUE(WaitFor([&] { return focused() == k.row && inView(k.row); })) << k.what << ": " << focused();
        EXPECT_EQ(list->GetSelectedItemCount(), 1) << k.what;
    }
    user.Char(WXK_HOME);
    user.Text("1499");
    EXPECT_TRUE(WaitFor([&] { return focused() == 1498 && inView(1498); })) << focused();

    // A click on the Flow header: its values have decimals, so they sort as text, downwards
    // on the first click.
    int x = 0;
    for (int c = 0; c < 2; ++c) x += list->GetColumnWidth(c);
    user.MouseMove(list->GetScreenPosition() + wxPoint(x + list->GetColumnWidth(2) / 2, 8));
    user.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return page->m_nSortColumn == 2; }));
    Flush();
    EXPECT_TRUE(page->m_bNumbersAscending);
    EXPECT_EQ(list->GetSortIndicator(), 2);
    EXPECT_FALSE(list->IsAscendingSortIndicator());
    std::vector<std::string> flows;
    for (long row = 0; row < 200; ++row) flows.push_back(LowerAscii(list->GetItemText(row, 2).utf8_string()));
    EXPECT_TRUE(std::is_sorted(flows.rbegin(), flows.rend())) << flows.front() << " ... " << flows.back();
    EXPECT_NE(list->GetItemText(0, 0), "1");
    Screenshot("data-view-sorted", window);

    // The table grows with the sheet.
    const wxSize before = list->GetSize();
    window->SetSize(window->GetSize() + wxSize(120, 80));
    EXPECT_TRUE(WaitFor([&] { return list->GetSize() == before + wxSize(120, 80); })) << list->GetSize().x;
    EXPECT_TRUE(prompts.Messages().empty());
    view.reset();
    Flush();
}

}  // namespace

namespace {

TEST(DataViewPageWindow, AListLeftToBeDeletedAfterItsPageAsksNothingOfThePage)
{
    CMemoryDataLogSource source("Date,Time,Temp\n10/08/2019,06:35:00,1\n10/08/2019,06:35:10,2\n");
    qortest::ScriptedPrompts prompts;
    CViewerSession session(&source);
    ASSERT_TRUE(session.Reader().Open("LOG.CSV"));
    auto sheet = std::make_unique<CFileDataSheet>("Data from LOG.CSV", MakeViewerPages(session, prompts));
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    auto view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *sheet);
    ASSERT_TRUE(WaitFor([&] { return view->Window()->IsShownOnScreen(); }));
    session.Reader().ReadRecords(ReadMode::All, 0);
    session.NoteCacheChanged();
    ASSERT_TRUE(sheet->SetActivePage(kDataViewPage));
    auto* book = dynamic_cast<wxNotebook*>(view->Window()->FindWindow(qor::sheet_ids::kTabControl));
    auto* list = dynamic_cast<qor::ui::CVirtualListCtrl*>(book->GetPage(kDataViewPage)->FindWindow(kList));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->GetItemCount() == 2; }));
    EXPECT_EQ(list->CellText(1, 2), "2");

    // A modeless window is deleted once the events queued for it are handled: until then a
    // paint of its list must not reach the pages, which go with the sheet.
    view.reset();
    sheet.reset();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->CellText(1, 2), "");
    Flush();
}

}  // namespace
