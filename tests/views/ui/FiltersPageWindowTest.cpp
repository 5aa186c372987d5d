// The real Filters page in the real viewer sheet, on a log held in memory: the grid's cells
// (a check box with the tag name, drop-down lists, texts; every cell in the menu colour while
// filtering is off), the time pickers on the 24-hour clock, a click on a row's check box that
// makes its cells white and editable, a tag name with quotes, markup and great length shown as
// it is, a limit left in an open editor that is refused on leaving the page with the grid's
// focus on its cell, and a typed time the picker cannot read, refused with the focus on the
// picker. Screenshots (screenshots/ beside the test program) show the page.

#include "views/FileDataFiltersPage.h"

#include "datalog/DataLogFile.h"
#include "datalog/DataLogSource.h"
#include "dialog/ui/GridCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/FiltersTemplates.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/ui/GuiTestSupport.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>

using namespace qorguitest;
using namespace qor::filters_page_ids;

namespace {

const std::string kLongTag = "Tank \"A\" <b>&amp;</b> " + std::string(200, 'x');

std::string LogText()
{
    std::string text = "Date,Time,Temp,Valve,\"" + std::string("Tank \"\"A\"\" <b>&amp;</b> ") + std::string(200, 'x') + "\"\n";
    for (unsigned i = 0; i < 30; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "10/08/2019,14:%02u:%02u,%05.1f,%s,%03u\n", i / 6, i % 6 * 10, 20.0 + i,
                      i % 2 != 0 ? " ON" : "OFF", i);
        text += line;
    }
    return text;
}

std::string PickerText(wxWindow* picker)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(picker);
    return edit != nullptr ? edit->GetValue().utf8_string() : std::string();
}

// The middle of the check box area of a grid cell, on the screen.
wxPoint CheckBoxPoint(qor::ui::CGridCtrl* grid, int row, int column)
{
    const wxRect cell = grid->CellToRect(row, column);
    const wxPoint scrolled = grid->CalcScrolledPosition(cell.GetPosition());
    return grid->GetGridWindow()->ClientToScreen(scrolled + wxPoint(grid->CheckAreaWidth() / 2, cell.height / 2));
}

bool WaitForFocusIn(wxWindow* window)
{
    return WaitFor([&] {
        for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent())
            if (w == window) return true;
        return false;
    });
}

// The viewer sheet on the log, open on the Filters page. The window goes before the sheet.
class FiltersPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(file.Open("LOG1.CSV"));
        sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", MakeViewerPages(file, prompts));
        view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *sheet);
        window = view->Window();
        ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
        window->Raise();
        ASSERT_TRUE(sheet->SetActivePage(1));
        Flush();
        book = Control<wxNotebook>(window, qor::sheet_ids::kTabControl);
        ASSERT_NE(book, nullptr);
        page = book->GetPage(1);
    }
    void TearDown() override
    {
        view.reset();
        Flush();
    }

    qortest::ScriptedPrompts prompts;
    CMemoryDataLogSource source{LogText()};
    CDataLogFile file{&source};
    std::unique_ptr<CFileDataSheet> sheet;
    std::unique_ptr<qor::ui::CWxDialogView> view;
    qor::ui::CTemplateDialog* window = nullptr;
    wxNotebook* book = nullptr;
    wxWindow* page = nullptr;
};

}  // namespace

TEST_F(FiltersPageWindow, ShowsTheGridChecksARowAndRefusesABadLimitWithTheFocusOnItsCell)
{
    EXPECT_EQ(book->GetPageText(1), "Filters");
    qor::ui::CWxDialogView* pageView = view->PageView(qor::sheet_ids::kTabControl, 1);
    ASSERT_NE(pageView, nullptr);

    auto* filter = Control<wxCheckBox>(page, kFilter);
    auto* grid = Control<qor::ui::CGridCtrl>(page, kGrid);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(filter->GetLabelText(), "Filter Cache Data for Data & Graph View");
    EXPECT_NE(Control<wxDatePickerCtrl>(page, kFromDate), nullptr);

    // The grid: column headers, no row header, one row per tag with its name shown as it is.
    ASSERT_EQ(grid->GetNumberCols(), 6);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_EQ(grid->GetColLabelValue(0), "Tags");
    EXPECT_EQ(grid->GetColLabelValue(5), "High Limit");
    EXPECT_GT(grid->GetColSize(0), 3 * grid->GetColSize(1));
    EXPECT_EQ(grid->GetCellValue(0, 0), "Temp");
    EXPECT_EQ(grid->GetCellValue(2, 0).utf8_string(), kLongTag);
    EXPECT_EQ(grid->GetCellValue(0, 1), "Show");
    EXPECT_EQ(grid->GetCellValue(0, 2), "Numeric");
    EXPECT_EQ(grid->GetCellValue(0, 4), "0");
    wxGridCellEditor* choice = grid->GetCellEditor(0, 3);
    EXPECT_NE(dynamic_cast<wxGridCellChoiceEditor*>(choice), nullptr);
    choice->DecRef();
    wxGridCellEditor* text = grid->GetCellEditor(0, 4);
    EXPECT_NE(dynamic_cast<wxGridCellTextEditor*>(text), nullptr);
    text->DecRef();
    const wxColour menu = qor::ui::CGridCtrl::LockedBackground();
    EXPECT_NE(menu, *wxWHITE);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(grid->GetCellBackgroundColour(1, column), menu) << column;
        EXPECT_TRUE(grid->IsReadOnly(1, column)) << column;
    }
    EXPECT_FALSE(grid->IsThisEnabled());

    // The time pickers count the hours to 24.
    EXPECT_EQ(PickerText(page->FindWindow(kFromTime)), "14:03:20");
    EXPECT_EQ(PickerText(page->FindWindow(kToTime)), "14:04:50");
    pageView->SetPickerTime(kToTime, {0, 0, 0, 23, 5, 9});
    EXPECT_EQ(PickerText(page->FindWindow(kToTime)), "23:05:09");
    EXPECT_EQ(pageView->GetPickerTime(kToTime), (qor::PickerTime{0, 0, 0, 23, 5, 9}));
    // A text that is no time of day reads as none.
    auto* toTime = Control<wxTextCtrl>(page, kToTime);
    toTime->ChangeValue("24:00:00");
    EXPECT_FALSE(pageView->GetPickerTime(kToTime).has_value());
    // Up and Down step the part under the caret, round the clock.
    pageView->SetPickerTime(kToTime, {0, 0, 0, 23, 59, 50});
    const auto press = [](wxWindow* target, int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
    };
    toTime->SetInsertionPoint(4);
    press(toTime, WXK_UP);
    EXPECT_EQ(PickerText(toTime), "00:00:50");
    toTime->SetInsertionPoint(7);
    press(toTime, WXK_DOWN);
    EXPECT_EQ(PickerText(toTime), "00:00:49");
    pageView->SetPickerTime(kToTime, {0, 0, 0, 14, 4, 50});
    EXPECT_EQ(pageView->GetPickerTime(kFromDate), (qor::PickerTime{2019, 10, 8, 0, 0, 0}));

    // The user turns filtering on and checks the first tag's box.
    wxUIActionSimulator user;
    user.MouseMove(filter->GetScreenRect().GetPosition() + wxPoint(6, filter->GetSize().y / 2));
    user.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return filter->GetValue() && grid->IsThisEnabled(); }));
    EXPECT_EQ(grid->GetCellBackgroundColour(0, 0), *wxWHITE);
    user.MouseMove(CheckBoxPoint(grid, 0, 0));
    user.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return grid->IsChecked(0, 0); }));
    Flush();
    for (int column = 1; column <= 4; ++column) {
        EXPECT_FALSE(grid->IsReadOnly(0, column)) << column;
        EXPECT_EQ(grid->GetCellBackgroundColour(0, column), *wxWHITE) << column;
    }
    // The high limit waits for a range condition.
    EXPECT_TRUE(grid->IsReadOnly(0, 5));
    EXPECT_EQ(grid->GetCellBackgroundColour(0, 5), menu);
    EXPECT_TRUE(grid->IsReadOnly(0, 0));  // the name is never edited
    EXPECT_FALSE(grid->IsChecked(1, 0));
    Screenshot("filters-page-row-checked", window);

    // Space toggles the check box under the grid's focus cell, as a click on it does.
    const auto space = [grid] {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_SPACE;
        event.SetEventObject(grid);
        grid->ProcessWindowEvent(event);
    };
    grid->SetGridCursor(1, 0);
    space();
    EXPECT_TRUE(grid->IsChecked(1, 0));
    EXPECT_FALSE(grid->IsReadOnly(1, 4));
    space();
    EXPECT_FALSE(grid->IsChecked(1, 0));
    EXPECT_TRUE(grid->IsReadOnly(1, 4));

    // A limit typed into the open editor and not finished is read, and refused.
    grid->SetGridCursor(0, 4);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* editor = grid->GetCellEditor(0, 4);
    auto* edit = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    editor->DecRef();
    ASSERT_NE(edit, nullptr);
    edit->ChangeValue("1,5");
    EXPECT_FALSE(sheet->SetActivePage(0));
    Flush();
    EXPECT_EQ(prompts.OnlyMessage(), "Low limit is not valid");
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_FALSE(grid->IsCellEditControlEnabled());
    EXPECT_EQ(grid->GetCellValue(0, 4), "1,5");
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(grid->GetGridCursorCol(), 4);
    EXPECT_TRUE(grid->IsInSelection(0, 0));
    EXPECT_TRUE(grid->IsInSelection(0, 5));
    EXPECT_FALSE(grid->IsInSelection(1, 0));
    EXPECT_TRUE(WaitForFocusIn(grid));
    EXPECT_FALSE(file.GetFilter().m_bEnabled);
    Screenshot("filters-page-refused", window);

    // Mended, the page lets the user go and the settings hold the tag's condition.
    grid->SetCellValue(0, 4, "21.5");
    prompts.Clear();
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_EQ(file.GetFilter().m_conditions.size(), 1u);
    EXPECT_DOUBLE_EQ(file.GetFilter().m_conditions[0].m_dLow, 21.5);
}

// A time typed that the picker cannot read stays as typed when the focus leaves it, and
// leaving the page is refused with the focus back on the picker.
TEST_F(FiltersPageWindow, RefusesAnUnreadableTimeWithTheFocusOnItsPicker)
{
    auto* filter = Control<wxCheckBox>(page, kFilter);
    auto* dateRange = Control<wxCheckBox>(page, kDateRange);
    auto* fromTime = Control<wxTextCtrl>(page, kFromTime);
    ASSERT_TRUE(filter != nullptr && dateRange != nullptr && fromTime != nullptr);

    wxUIActionSimulator user;
    const auto click = [&](wxWindow* box) {
        user.MouseMove(box->GetScreenRect().GetPosition() + wxPoint(6, box->GetSize().y / 2));
        user.MouseClick();
    };
    click(filter);
    ASSERT_TRUE(WaitFor([&] { return dateRange->IsEnabled(); }));
    click(dateRange);
    ASSERT_TRUE(WaitFor([&] { return fromTime->IsEnabled(); }));
    fromTime->SetFocus();
    ASSERT_TRUE(WaitForFocusIn(fromTime));
    fromTime->SelectAll();
    user.Text("000000");
    ASSERT_TRUE(WaitFor([&] { return PickerText(fromTime) == "000000"; })) << PickerText(fromTime);
    dateRange->SetFocus();
    ASSERT_TRUE(WaitForFocusIn(dateRange));
    EXPECT_EQ(PickerText(fromTime), "000000");

    EXPECT_FALSE(sheet->SetActivePage(0));
    Flush();
    EXPECT_EQ(prompts.OnlyMessage(), "From time is not valid.");
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_TRUE(WaitForFocusIn(fromTime));
    EXPECT_EQ(PickerText(fromTime), "000000");
    EXPECT_FALSE(file.GetFilter().m_bEnabled);
    Screenshot("filters-page-unreadable-time", window);

    // Mended, the page lets the user go with the time typed.
    fromTime->ChangeValue("14:03:30");
    prompts.Clear();
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(file.GetFilter().m_dateFrom.wMinute, 3);
    EXPECT_EQ(file.GetFilter().m_dateFrom.wSecond, 30);
}
