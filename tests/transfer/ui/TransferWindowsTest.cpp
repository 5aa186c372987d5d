// The real duplicate-file dialog, local folder tree and progress bars on wx.

#include "resources/TransferTemplates.h"
#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxTree.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/transfer/LocalFolderWindow.h"
#include "tests/ui/GuiTestSupport.h"
#include "transfer/DuplicateFileDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdlib>

using namespace qorguitest;

namespace {

namespace fs = std::filesystem;
using namespace qor::duplicate_ids;
using qor::ui::CTemplateDialog;
using qor::ui::CTextProgressCtrl;

// Opens the dialog on a real target file for each test. The file on disk has 1234 bytes while the
// data names 1300 for the source, so a label that shows the wrong one of the two sizes is noticed.
class DuplicateFileWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qortest::Touch(m_folder / "DATA.CSV", std::string(1234, 'x'));
        m_data.m_strFileName = "DATA.CSV";
        m_data.m_strSize = "1300";
        m_data.m_strFolder = m_folder.Path();
        m_data.m_strTarget = m_folder / "DATA.CSV";
        // The action is set before the dialog opens, because the test expects the matching radio
        // button to be checked from the start.
        m_data.m_nAction = ACTION_OVERWRITE;
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::DuplicateFileTemplate(), m_dialog);
        m_window = m_view->Window();
        Flush();
    }
    void TearDown() override
    {
        // The view goes before the dialog object and the data behind it, and the flush lets wx
        // finish the pending window work while those still exist. m_window must not be used after
        // this.
        m_view.reset();
        Flush();
    }

    // The order of these members matters: m_dialog is built from m_data and m_prompts, so they
    // come first, and m_view is declared after m_dialog so that it would also be destroyed before
    // it.
    qortest::TempDir m_folder;
    DUPLICATE_FILE_DATA m_data;
    qortest::ScriptedPrompts m_prompts;
    CDuplicateFileDlg m_dialog{m_data, m_prompts};
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    CTemplateDialog* m_window = nullptr;
};

TEST_F(DuplicateFileWindow, CarriesItsControlsAndTakesTheRadioClicks)
{
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->GetTitle(), "Target file already exists");
    EXPECT_EQ(Control<wxStaticText>(m_window, kSourceFile)->GetLabel(), "Source File: DATA.CSV ( Size: 1300 Bytes)");
    EXPECT_EQ(Control<wxStaticText>(m_window, kTargetLabel)->GetLabel(), "Target File");
    auto* target = Control<wxTextCtrl>(m_window, kTargetFile);
    EXPECT_TRUE(target->IsMultiLine());
    EXPECT_FALSE(target->IsEditable());
    // 1234 is the real length of the file on disk; nothing in m_data holds it.
    EXPECT_EQ(target->GetValue(), wxString::FromUTF8((m_folder / "DATA.CSV").string() + " ( Size: 1234 Bytes)"));

    // Skip, Overwrite, Rename from top to bottom, one group, the remembered action checked.
    const std::pair<int, const char*> radios[] = {
        {kSkip, "Skip copy/move DATA.CSV file"}, {kOverwrite, "Overwrite DATA.CSV file"}, {kRename, "Rename DATA.CSV file"}};
    // Starts below any valid position, so the first radio button passes and each later one has to
    // lie lower than the one before.
    int above = -1;
    for (const auto& [id, label] : radios) {
        auto* radio = Control<wxRadioButton>(m_window, id);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->GetLabel(), label);
        EXPECT_EQ(radio->GetValue(), id == kOverwrite) << id;
        EXPECT_GT(radio->GetPosition().y, above) << id;
        above = radio->GetPosition().y;
    }
    // IsThisEnabled() asks for the control's own state, so a disabled parent could not make this
    // pass by accident.
    EXPECT_FALSE(Control<wxTextCtrl>(m_window, kNewName)->IsThisEnabled());
    EXPECT_FALSE(Control<wxStaticText>(m_window, kNewNameLabel)->IsThisEnabled());
    EXPECT_EQ(Control<wxCheckBox>(m_window, kApplyToNext)->GetLabel(), "Apply this action to next confilct");
    EXPECT_FALSE(Control<wxCheckBox>(m_window, kApplyToNext)->GetValue());
    // Only direct children are counted. Radio buttons and check boxes do not derive from wxButton,
    // so the one button found is OK, and a Cancel button would break the count.
    int buttons = 0;
    bool action = false;
    for (wxWindow* child : m_window->GetChildren()) {
        if (dynamic_cast<wxButton*>(child) != nullptr) ++buttons;
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) action = action || box->GetLabel() == "Action";
    }
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(action);
    EXPECT_EQ(Control<wxButton>(m_window, qor::kIdOk)->GetLabel(), "OK");
    EXPECT_EQ(m_window->DefaultId(), qor::kIdOk);
    Screenshot("duplicate-file-dialog");

    // A click on Rename: the group follows and the new-name box opens.
    wxUIActionSimulator user;
    auto* rename = Control<wxRadioButton>(m_window, kRename);
    // The simulator works in screen coordinates. Eight pixels from the left edge at half height
    // lies well inside the control.
    user.MouseMove(rename->GetScreenPosition() + wxPoint(8, rename->GetSize().y / 2));
    user.MouseClick();
    // The click travels through the display server, so its effects can be checked only after
    // events have been handled.
    Flush();
    EXPECT_TRUE(rename->GetValue());
    EXPECT_FALSE(Control<wxRadioButton>(m_window, kOverwrite)->GetValue());
    EXPECT_EQ(m_data.m_nAction, ACTION_RENAME);
    EXPECT_TRUE(Control<wxTextCtrl>(m_window, kNewName)->IsThisEnabled());
    EXPECT_TRUE(Control<wxStaticText>(m_window, kNewNameLabel)->IsThisEnabled());
    // Checking through the view clears the rest of the group too, and raises no event.
    m_view->SetCheck(kSkip, true);
    EXPECT_TRUE(m_view->IsChecked(kSkip));
    EXPECT_FALSE(m_view->IsChecked(kRename));
    // Skip is checked by now, yet the action is still Rename: only a user's click goes through the
    // dialog's handler and changes the data.
    EXPECT_EQ(m_data.m_nAction, ACTION_RENAME);
}

class LocalFolderWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_window was built while this string was still empty. It has to be filled before
        // Pane().Setup() runs, since the test expects the tree to open at this folder.
        m_remembered = (m_disk.Disk() / "Logs" / "Line A").string();
        m_view = qor::ui::OpenModelessDialog(nullptr, qortest::kLocalFolderWindow, m_window);
        m_dialog = m_view->Window();
        m_tree = Control<wxTreeCtrl>(m_dialog, local_folder_ids::kTree);
        // Runs after the view is open, because the pane fills controls that exist only from then
        // on.
        m_window.Pane().Setup();
        Flush();
    }
    void TearDown() override
    {
        m_view.reset();
        Flush();
    }

    // Returns the labels of the direct children in the order the tree shows them, so comparing the
    // result checks sorting as well as content. An item without children gives an empty list.
    std::vector<wxString> Children(const wxTreeItemId& parent) const
    {
        std::vector<wxString> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = m_tree->GetFirstChild(parent, cookie); c.IsOk(); c = m_tree->GetNextChild(parent, cookie))
            texts.push_back(m_tree->GetItemText(c));
        return texts;
    }
    // Finds a direct child by its exact label; the first match wins. A miss is recorded as a
    // failure but does not stop the test, and the caller then gets an invalid item.
    wxTreeItemId Child(const wxTreeItemId& parent, const wxString& text) const
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = m_tree->GetFirstChild(parent, cookie); c.IsOk(); c = m_tree->GetNextChild(parent, cookie))
            if (m_tree->GetItemText(c) == text) return c;
        ADD_FAILURE() << "no item " << text;
        return {};
    }
    void DoubleClick(const wxTreeItemId& item)
    {
        wxRect rect;
        // The rectangle covers the label only, so the click cannot land on the expander beside it.
        // The call fails for an item that is not visible, and the ASSERT then leaves this helper
        // but not the calling test.
        ASSERT_TRUE(m_tree->GetBoundingRect(item, rect, true));
        wxUIActionSimulator user;
        user.MouseMove(m_tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2)));
        user.MouseDblClick();
        Flush();
    }

    qortest::FolderTreeOnDisk m_disk;
    qortest::ScriptedPrompts m_prompts;
    std::string m_remembered;
    // Takes the prompts, the remembered folder and the drives, so all three must be declared above
    // it.
    qortest::CLocalFolderWindow m_window{m_prompts, m_remembered, m_disk.Drives()};
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    CTemplateDialog* m_dialog = nullptr;
    wxTreeCtrl* m_tree = nullptr;
};

TEST_F(LocalFolderWindow, TheRealTreeOpensAtTheRememberedFolderAndFollowsTheUser)
{
    ASSERT_NE(m_tree, nullptr);
    // The root is hidden; the drives are its children and form the top level the user sees.
    const wxTreeItemId top = m_tree->GetRootItem();
    const wxString disk = wxString::FromUTF8(m_disk.Disk().string());
    EXPECT_EQ(Children(top), (std::vector<wxString>{"/", disk, wxString::FromUTF8(m_disk.Net().string()) + " ( server:/share )"}));
    const wxTreeItemId diskItem = Child(top, disk);
    EXPECT_TRUE(m_tree->IsExpanded(diskItem));
    // Folders come before files, and each part is sorted without regard to case: a plain byte
    // order would put Beta before alpha. Hidden entries are listed too.
    EXPECT_EQ(Children(diskItem), (std::vector<wxString>{"alpha", "Beta", "Gamma", "hiddendir", "hiddenfiles", "Logs",
                                                        ".hidden.txt", "A.txt", "b.csv"}));
    // An empty folder gets no expander, while Beta has one although it has not been opened yet.
    EXPECT_FALSE(m_tree->ItemHasChildren(Child(diskItem, "alpha")));
    EXPECT_TRUE(m_tree->ItemHasChildren(Child(diskItem, "Beta")));
    const wxTreeItemId selected = m_tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(m_tree->GetItemText(selected), "Line A");
    EXPECT_EQ(m_tree->GetItemImage(Child(diskItem, "Beta")), qor::ui::TreeImageIndex(qor::TreeIcon::Folder));
    EXPECT_EQ(m_tree->GetItemImage(Child(diskItem, "Beta"), wxTreeItemIcon_Selected),
              qor::ui::TreeImageIndex(qor::TreeIcon::FolderOpen));
    auto* box = Control<wxTextCtrl>(m_dialog, local_folder_ids::kFolderBox);
    EXPECT_EQ(box->GetValue(), wxString::FromUTF8(m_remembered));

    // The transfer bars of the window, as a run moves them.
    m_view->SetProgressShowText(qortest::kFileBar, true);
    m_view->SetProgressPos(qortest::kFileBar, 42);
    m_view->SetProgressShowText(qortest::kOverallBar, true);
    // Two steps in a range of 0 to 3 give 2 * 100 / 3, which is 66 after rounding down.
    m_view->SetProgressRange(qortest::kOverallBar, 0, 3);
    m_view->StepProgress(qortest::kOverallBar);
    m_view->StepProgress(qortest::kOverallBar);
    EXPECT_EQ(Control<CTextProgressCtrl>(m_dialog, qortest::kFileBar)->State().Text(), "42%");
    EXPECT_EQ(Control<CTextProgressCtrl>(m_dialog, qortest::kOverallBar)->State().Text(), "66%");
    Screenshot("local-folder-tree");

    // A double click on a folder: the tree opens it, and the folder is read then.
    qortest::Touch(m_disk.Disk() / "Beta" / "sub2" / "x.txt");
    DoubleClick(Child(diskItem, "Beta"));
    EXPECT_TRUE(m_tree->IsExpanded(Child(diskItem, "Beta")));
    EXPECT_EQ(Children(Child(diskItem, "Beta")), (std::vector<wxString>{"sub", "sub2"}));
    EXPECT_EQ(box->GetValue(), disk + "/Beta");
    // A double click on a folder must not hand it to an outside program.
    EXPECT_TRUE(m_prompts.OpenedFiles().empty());

    // On a file: it opens with its program, and the box shows its folder.
    DoubleClick(Child(diskItem, "b.csv"));
    // The list holds just this one path, so the earlier double click on Beta added nothing to it.
    EXPECT_EQ(m_prompts.OpenedFiles(), std::vector<fs::path>{m_disk.Disk() / "b.csv"});
    EXPECT_EQ(box->GetValue(), disk);
    Screenshot("local-folder-tree-opened");

    // A folder selected far down the tree is scrolled into view.
    for (int n = 10; n < 60; ++n) fs::create_directories(m_disk.Disk() / "Gamma" / ("n" + std::to_string(n)));
    // The fifty folders have two-digit numbers, so sorting by text equals sorting by number and
    // n59 comes last, far below the visible part of the tree.
    m_window.Pane().SelectFolder(m_disk.Disk() / "Gamma" / "n59");
    Flush();
    ASSERT_EQ(m_tree->GetItemText(m_tree->GetSelection()), "n59");
    EXPECT_TRUE(m_tree->IsVisible(m_tree->GetSelection()));
    EXPECT_EQ(box->GetValue(), disk + "/Gamma/n59");

    // No selection stays none: the hidden root the tree falls back to is no item of ours.
    m_view->SelectTreeItem(local_folder_ids::kTree, qor::kNoTreeItem);
    Flush();
    EXPECT_EQ(m_view->GetTreeSelection(local_folder_ids::kTree), qor::kNoTreeItem);
    // Clearing the selection leaves the folder box as it was.
    EXPECT_EQ(box->GetValue(), disk + "/Gamma/n59");
}

TEST(TextProgressCtrl, DrawsTheFilledShareAndItsPercentage)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    // The bar is 202 pixels wide so that a border of one pixel on each side leaves 200 to fill.
    auto* bar = new CTextProgressCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(202, 20));
    bar->SetRange(0, 200);
    bar->SetPos(50);
    bar->SetShowText(true);
    EXPECT_EQ(bar->State().Text(), "25%");

    wxBitmap picture(202, 20, 24);
    {
        // The inner block ends the life of the DC, which releases the bitmap before it is
        // converted to an image.
        wxMemoryDC dc(picture);
        bar->Draw(dc, wxRect(0, 0, 202, 20));
    }
    const wxImage image = picture.ConvertToImage();
    const auto colourAt = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // A quarter of the inner 200 pixels is filled.
    EXPECT_EQ(colourAt(5, 3), fill);
    // 50 of 200 is a quarter, so the fill covers 50 pixels after the border and ends near x = 50.
    // The probes at 49 and 52 sit on either side of that edge with a little room for rounding.
    EXPECT_EQ(colourAt(49, 3), fill);
    EXPECT_EQ(colourAt(52, 3), face);
    EXPECT_EQ(colourAt(195, 3), face);
    // The text stands in the middle: some pixels there are neither of the two.
    int inked = 0;
    // This area around the middle, x = 101, lies wholly in the unfilled part, so pixels of another
    // colour come from the text.
    for (int x = 80; x < 122; ++x)
        for (int y = 2; y < 18; ++y)
            if (colourAt(x, y) != face && colourAt(x, y) != fill) ++inked;
    EXPECT_GT(inked, 10);
    frame->Destroy();
    Flush();
}

// Work on this thread moves a bar thousands of times a second: a burst of moves is drawn once
// or twice, not per pixel, and the last position is drawn soon after once events are handled.
TEST(TextProgressCtrl, DrawsABurstOfMovesOnceAndTheLastOneSoonAfter)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(260, 80));
    auto* bar = new CTextProgressCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(202, 20));
    bar->SetShowText(true);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return bar->IsShownOnScreen(); }));
    // Lets the first paints of the new window pass before the counter is bound, so that they are
    // not counted.
    Flush();
    int paints = 0;
    int paintedPos = -1;
    // A handler bound later is called first, and Skip() passes the event on to the bar's own
    // painting. Without it the bar would never be drawn.
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        paintedPos = bar->State().GetPos();
        event.Skip();
    });

    bar->SetRange(0, 1000);
    // The test handles no events inside this loop, so a paint counted here was triggered by SetPos
    // itself.
    for (int pos = 1; pos <= 1000; ++pos) bar->SetPos(pos);
    // A loaded machine may pause the loop past the interval once or twice; per pixel it would
    // be two hundred.
    EXPECT_LE(paints, 3);
    // The last position may still be undrawn when the loop ends; handling events must bring it to
    // the screen without another move.
    EXPECT_TRUE(WaitFor([&] { return paintedPos == 1000; }));
    frame->Destroy();
    // Destroy() on a frame only schedules its deletion. Flushing carries it out while the
    // counters, which the paint handler holds by reference, are still alive.
    Flush();
}

}  // namespace
