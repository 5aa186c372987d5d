/*
 * Checks which documents folder is taken for a given user-dirs.dirs text and home directory, and
 * how the system folder path is built below it. One temporary home holds real folders, and the
 * cases rewrite the file in its .config folder in turn.
 */
#include "app/UserFolders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(UserFolders, DocumentsFolderFollowsUserDirsAndFallsBackToHome)
{
    const qortest::TempDir home;
    // Docs and Other exist while Missing is never made, so the case that names $HOME/Missing shows
    // that a folder absent from the disk gives home.
    fs::create_directories(home / "Docs");
    fs::create_directories(home / "Other");
    fs::create_directories(home / ".config");
    fs::create_directories(home / "cfg");
    const std::string abs = (home / "Other").string();
    struct Case {
        const char* text;  // user-dirs.dirs in $HOME/.config; null: no such file
        fs::path documents;
    };
    const Case cases[] = {
        {nullptr, home.Path()},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home / "Docs"},
        {"XDG_DOCUMENTS_DIR=$HOME/Docs\r\n", home / "Docs"},
        {"  XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"", home / "Docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", home.Path()},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home.Path()},
        {"XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n", home.Path()},
        {"XDG_DOCUMENTS_DIR=\"Docs\"\n", home.Path()},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home.Path()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"$HOME/Other\"\n", home / "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // Removed first, so the case with a null text runs with no file instead of the text left
        // by an earlier case.
        fs::remove(home / ".config" / "user-dirs.dirs");
        if (c.text) qortest::WriteBytes(home / ".config" / "user-dirs.dirs", c.text);
        EXPECT_EQ(DocumentsFolder(nullptr, home.Path().c_str()), c.documents);
        // A relative config directory is passed over: the file in $HOME/.config still decides.
        EXPECT_EQ(DocumentsFolder("relative/cfg", home.Path().c_str()), c.documents);
    }
    // An absolute XDG_CONFIG_HOME holds the file instead, and a value may be an absolute path.
    qortest::WriteBytes(home / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + abs + "\"\n");
    EXPECT_EQ(DocumentsFolder((home / "cfg").c_str(), home.Path().c_str()), fs::path(abs));
    EXPECT_EQ(SystemFolderPath("/docs", "OLK"), fs::path("/docs/OLK/OLK Remote File Manager"));
}
