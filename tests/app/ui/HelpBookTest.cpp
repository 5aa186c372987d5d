#include "app/HelpTopics.h"
#include "dialog/ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpdata.h>
#include <wx/stdpaths.h>

// The help book built beside the program holds a page for every topic the windows ask for.
TEST(HelpBook, EveryTopicHasItsPage)
{
    const std::filesystem::path tests = qor::ui::FromWx(wxStandardPaths::Get().GetExecutablePath());
    const std::filesystem::path book = HelpBookPath(tests.parent_path().parent_path() / "app" / "QorFileManager");
    ASSERT_TRUE(std::filesystem::exists(book)) << book;

    static const bool s_archives = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    static_cast<void>(s_archives);
    wxHtmlHelpData data;
    ASSERT_TRUE(data.AddBook(qor::ui::ToWx(book.string())));
    wxFileSystem files;
    const char* pages[] = {"main-window.html", "panel-list-manager.html", "entry-dialog.html", "rename-dialog.html"};
    for (int topic = help_topic::kMainWindow; topic <= help_topic::kRenameDialog; ++topic) {
        const wxString url = data.FindPageById(topic);
        EXPECT_TRUE(url.EndsWith(pages[topic - help_topic::kMainWindow])) << topic << " -> " << url;
        std::unique_ptr<wxFSFile> page(files.OpenFile(url));
        ASSERT_NE(page, nullptr) << url;
        EXPECT_GT(page->GetStream()->GetSize(), 500u) << url;
    }
    EXPECT_TRUE(data.FindPageById(10005).empty());
}
