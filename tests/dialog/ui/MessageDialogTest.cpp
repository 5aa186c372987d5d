// Message boxes show the icon each message names, keep their texts and buttons, and answer
// Enter, Escape, the buttons and the close box as before.

#include "dialog/ui/WxPromptService.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using qor::MessageButtons;
using qor::MessageIcon;
using qor::MessageResult;

// Opens real message boxes through CWxPromptService and answers them from a timer, since
// ShowMessage blocks until its box is closed. A tick finds the box by its caption, lets the test
// examine it while it is on screen, and then gives the table row's answer, after which the result
// comes back from ShowMessage. Examining and answering therefore happen inside the call whose
// result is checked. The caption is the only link between the two sides and must belong to no
// other dialog.
constexpr const char* kCaption = "Message test";

// Requires the dialog to be shown as well as titled right, so one that is closed but not yet
// destroyed is not taken for the next. Null means that the box has not appeared yet.
wxDialog* ShownMessageBox()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d != nullptr && d->IsShown() && d->GetTitle() == kCaption) return d;
    return nullptr;
}

template <class T>
std::vector<T*> ChildrenOf(wxWindow* window)
{
    std::vector<T*> found;
    // Looks at direct children only and keeps their order; a control nested in a panel would not
    // be found.
    for (wxWindow* child : window->GetChildren())
        if (auto* c = dynamic_cast<T*>(child)) found.push_back(c);
    return found;
}

bool SamePicture(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    // The sizes are compared first because std::equal reads as many bytes from y as x has. Image
    // data is three bytes a pixel, so 32 by 32 pixels are 3072 bytes. Transparency is stored apart
    // from it and is not compared.
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData());
}

void SendKey(wxWindow* window, int key)
{
    // The event goes straight to the window's handlers, so the box need not have the real keyboard
    // focus.
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.SetEventObject(window);
    window->ProcessWindowEvent(press);
}

enum class Answer { Enter, Escape, Yes, No, CloseBox };

struct Case {
    MessageIcon icon;
    wxArtID art;
    MessageButtons buttons;
    Answer answer;
    MessageResult expected;
};

// Shows the message through the prompt service; meanwhile finds the box, lets `look` examine
// it and answers it.
MessageResult ShowAndAnswer(const Case& c, const std::function<void(wxDialog*)>& look)
{
    qor::ui::CWxPromptService prompts(kCaption, {});
    bool answered = false;
    wxTimer driver;
    // Runs in the modal loop that ShowMessage starts. Ticks before the box is shown return early,
    // and the timer's repetition provides the retry.
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* box = ShownMessageBox();
        if (box == nullptr || answered) return;
        // Set before look and the answer, so that a tick arriving while they handle events cannot
        // answer a second time.
        answered = true;
        look(box);
        switch (c.answer) {
        case Answer::Enter:
            SendKey(box, WXK_RETURN);
            break;
        case Answer::Escape:
            SendKey(box, WXK_ESCAPE);
            break;
        case Answer::Yes:
            qorguitest::Press(box, wxID_YES);
            break;
        case Answer::No:
            qorguitest::Press(box, wxID_NO);
            break;
        case Answer::CloseBox:
            box->Close();
            break;
        }
    });
    driver.Start(30);
    const MessageResult result = prompts.ShowMessage("First line.\nSecond line.", c.icon, c.buttons);
    // Fails if the box was closed by anything but this driver, in which case the result would say
    // nothing about the answer.
    EXPECT_TRUE(answered);
    return result;
}

TEST(MessageDialog, ShowsTheNamedIconTheTextAndTheButtonsAndAnswersAsBefore)
{
    // With Yes and No, Enter means Yes, while Escape and the close box mean No. With a lone OK
    // button all of these give Ok.
    const Case cases[] = {
        {MessageIcon::Question, wxART_QUESTION, MessageButtons::YesNo, Answer::Enter, MessageResult::Yes},
        {MessageIcon::Question, wxART_QUESTION, MessageButtons::YesNo, Answer::Escape, MessageResult::No},
        {MessageIcon::Question, wxART_QUESTION, MessageButtons::YesNo, Answer::CloseBox, MessageResult::No},
        {MessageIcon::Warning, wxART_WARNING, MessageButtons::YesNo, Answer::No, MessageResult::No},
        {MessageIcon::Warning, wxART_WARNING, MessageButtons::YesNo, Answer::Yes, MessageResult::Yes},
        {MessageIcon::Error, wxART_ERROR, MessageButtons::Ok, Answer::Enter, MessageResult::Ok},
        {MessageIcon::Warning, wxART_WARNING, MessageButtons::Ok, Answer::Escape, MessageResult::Ok},
        {MessageIcon::Information, wxART_INFORMATION, MessageButtons::Ok, Answer::CloseBox, MessageResult::Ok},
        {MessageIcon::None, {}, MessageButtons::Ok, Answer::Enter, MessageResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.art << " buttons " << static_cast<int>(c.buttons) << " answer "
                                        << static_cast<int>(c.answer));
        // A failed ASSERT leaves only this lambda, and ShowAndAnswer still answers the box
        // afterwards; otherwise the modal call would never return.
        const MessageResult result = ShowAndAnswer(c, [&](wxDialog* box) {
            const auto pictures = ChildrenOf<wxStaticBitmap>(box);
            // MessageIcon::None has no art id, and then there must be no picture at all, not even
            // an empty one.
            if (c.art.empty()) {
                EXPECT_TRUE(pictures.empty());
            } else {
                ASSERT_EQ(pictures.size(), 1u);
                const wxBitmap expected = wxArtProvider::GetBitmap(c.art, wxART_MESSAGE_BOX);
                ASSERT_TRUE(expected.IsOk());
                EXPECT_TRUE(SamePicture(pictures[0]->GetBitmap(), expected));
            }
            const auto texts = ChildrenOf<wxStaticText>(box);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0]->GetLabel(), "First line.\nSecond line.");

            std::vector<int> ids;
            for (wxButton* b : ChildrenOf<wxButton>(box)) ids.push_back(b->GetId());
            // Sorting makes the check independent of the platform's button order; wxID_YES is the
            // smaller id, so it comes first.
            std::sort(ids.begin(), ids.end());
            const bool yesNo = c.buttons == MessageButtons::YesNo;
            EXPECT_EQ(ids, yesNo ? (std::vector<int>{wxID_YES, wxID_NO}) : std::vector<int>{wxID_OK});
            auto* first = dynamic_cast<wxButton*>(box->FindWindow(yesNo ? wxID_YES : wxID_OK));
            ASSERT_NE(first, nullptr);
            // GetLabelText leaves out the mnemonic mark, so "&Yes" would compare as "Yes".
            EXPECT_EQ(first->GetLabelText(), yesNo ? "Yes" : "OK");
        });
        EXPECT_EQ(result, c.expected);
        qorguitest::Flush();
    }
}

}  // namespace
