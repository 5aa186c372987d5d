/*
 * Checks what the settings store writes to its ini file and what comes back from it. Values go in
 * by key path and name, and a second store on the same file reads them, so the answers come from
 * the disk and not from the first store's memory. Some tests use the store alone; others go
 * through CAppShell, whose SaveSettings and LoadSettings move its fields to and from the store.
 * Old and damaged files are set up by writing their bytes directly.
 */
#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/SettingsFile.h"
#include "app/ui/WxSettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kAppKey = "OLK\\OLK Remote File Manager";
constexpr const char* kPrefs = "OLK\\OLK Remote File Manager\\User Preferences";
// The same key as kPrefs in the form the file has it: the backslashes between keys become slashes,
// and each space in a name is escaped with a backslash.
constexpr const char* kPrefsGroup = "[OLK/OLK\\ Remote\\ File\\ Manager/User\\ Preferences]\n";

}  // namespace

TEST(WxSettingsStore, KeepsValuesInOneFileWithTheKeyPathsAsGroups)
{
    qortest::TempDir dir;
    const auto file = dir / "config" / "QorFileManager" / "Software.ini";
    {
        CWxSettingsStore store(file);
        EXPECT_FALSE(store.ReadString(kAppKey, "Version").has_value());
        store.WriteString(kAppKey, "Version", " 1.1.12");
        // Neither the variable nor the space at the end may be touched: the reread below expects
        // $HOME unexpanded and the value untrimmed.
        store.WriteString(kPrefs, "PathToSystemFolder", "/home/u/$HOME/Docs ");
        store.WriteInt(kPrefs, "AutoAddCSVExt", 1);
        store.WriteInt(kPrefs, "Negative", -5);
        store.Flush();
    }
    const std::string text = qortest::ReadBytes(file);
    EXPECT_NE(text.find("[OLK/OLK\\ Remote\\ File\\ Manager/User\\ Preferences]"), std::string::npos) << text;
    // The quotes keep the leading space, which would otherwise be lost as the file is read.
    EXPECT_NE(text.find("Version=\" 1.1.12\""), std::string::npos) << text;

    CWxSettingsStore store(file);
    EXPECT_EQ(store.ReadString(kAppKey, "Version"), " 1.1.12");
    EXPECT_EQ(store.ReadString(kPrefs, "PathToSystemFolder"), "/home/u/$HOME/Docs ");
    EXPECT_EQ(store.ReadInt(kPrefs, "AutoAddCSVExt"), 1);
    EXPECT_EQ(store.ReadInt(kPrefs, "Negative"), -5);
    // Text that is no number gives no value, not 0, so a caller can tell it from a stored zero.
    EXPECT_FALSE(store.ReadInt(kPrefs, "PathToSystemFolder").has_value());
    EXPECT_FALSE(store.ReadInt(kPrefs, "Missing").has_value());
    EXPECT_EQ(store.SubKeys(""), (std::vector<std::string>{"OLK"}));
    EXPECT_EQ(store.SubKeys(kAppKey), (std::vector<std::string>{"User Preferences"}));
    // A key that does not exist gives no list at all, while the root of an empty store gives an
    // empty list, as the damaged files below show.
    EXPECT_FALSE(store.SubKeys("OLK\\Nothing").has_value());
}

TEST(WxSettingsStore, OldKeysUnderSoftwareGoOnTheFirstSave)
{
    qortest::TempDir dir;
    const auto file = dir / "Software.ini";
    // Three root groups start with the old program name and one has it below Other. After the save
    // the three are gone, the one ending in 2 among them, and Other keeps its subgroup.
    qortest::WriteBytes(file, "[OLK Remote File Manager]\nx=1\n"
                              "[OLK Remote File Manager/Sub/Deeper]\ny=2\n"
                              "[OLK Remote File Manager 2]\nz=3\n"
                              "[Other/OLK Remote File Manager]\nw=4\n");
    CWxSettingsStore store(file);
    qortest::ScriptedPrompts prompts;
    const CProgramLoader loader(2, dir / "none.txt");
    CAppShell shell(loader, store, prompts, dir.Path());
    shell.SaveSettings(nullptr);

    CWxSettingsStore reread(file);
    auto roots = reread.SubKeys("").value_or(std::vector<std::string>{});
    // Sorted because the order in which the store lists groups is not part of the check.
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, (std::vector<std::string>{"OLK", "Other"}));
    EXPECT_EQ(reread.SubKeys("Other"), (std::vector<std::string>{"OLK Remote File Manager"}));
    EXPECT_EQ(reread.ReadString(kAppKey, "Version"), " 1.1.12");
    // Nothing set this field, so the save writes flags that are off as 0 instead of leaving them
    // out.
    EXPECT_EQ(reread.ReadInt(kPrefs, "AutoCreateLocalFolder"), 0);
}

TEST(WxSettingsStore, ADamagedFileGivesTheDefaults)
{
    qortest::TempDir dir;
    const auto file = dir / "Software.ini";
    // The length is given because the literal holds a NUL as its third byte and would otherwise
    // end there. A line of 100000 brackets follows, to try the reader on a very long group line.
    qortest::WriteBytes(file, std::string("\xff\xfe\x00[[[=\n\x01\x02", 11) + std::string(100000, '[') + "\n");
    CWxSettingsStore store(file);
    qortest::ScriptedPrompts prompts;
    const CProgramLoader loader(2, dir / "none.txt");
    CAppShell shell(loader, store, prompts, dir.Path());
    shell.PathToSystemFolder = "/kept";
    CNameIpRec last;
    shell.LoadSettings(&last);
    // Loading leaves a field as it was when the file has no value for it.
    EXPECT_EQ(shell.PathToSystemFolder, "/kept");
    EXPECT_FALSE(shell.AutoAddCSVExt);
    EXPECT_EQ(last.GetIpText(), "0.0.0.0");

    shell.SaveSettings(&last);
    CWxSettingsStore reread(file);
    EXPECT_EQ(reread.ReadString(kPrefs, "PathToSystemFolder"), "/kept");
}

// A file the reader would stop on or keep damaged lines of counts as empty, as a whole, and
// the next save writes a sound file of the program's own values.
TEST(WxSettingsStore, ADamagedFileCountsAsEmptyAndTheNextSaveHealsIt)
{
    // The damage includes repeated groups, group names that differ only in case, a repeated entry,
    // an entry with no name and a quote left open. Several texts also hold a well-formed stale
    // value, so a reader that kept the good part would be caught: in the third, /stale is sound
    // and only the [a] and [A] after it spoil the file.
    const std::string damaged[] = {
        "[a]\n[a]\n",
        "=x\n",
        std::string(kPrefsGroup) + "PathToSystemFolder=/stale\nAutoAddCSVExt=1\n[a]\n[A]\n",
        std::string(kPrefsGroup) + "AutoAddCSVExt=1\nAutoAddCSVExt=0\n",
        std::string(kPrefsGroup) + "PathToSystemFolder=\"/stale\n",
        "!PathToSystemFolder=/stale\n[x]\nmore=\\\n",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(testing::PrintToString(text));
        qortest::TempDir dir;
        const auto file = dir / "Software.ini";
        qortest::WriteBytes(file, text);
        CWxSettingsStore store(file);
        // An empty list, not a missing one: the store works on as if the file had no content.
        EXPECT_EQ(store.SubKeys(""), std::vector<std::string>{});
        qortest::ScriptedPrompts prompts;
        const CProgramLoader loader(2, dir / "none.txt");
        CAppShell shell(loader, store, prompts, dir.Path());
        shell.PathToSystemFolder = "/kept";
        shell.LoadSettings(nullptr);
        EXPECT_EQ(shell.PathToSystemFolder, "/kept");
        EXPECT_FALSE(shell.AutoAddCSVExt);
        shell.SaveSettings(nullptr);

        const std::string saved = qortest::ReadBytes(file);
        EXPECT_TRUE(IsSoundSettingsText(saved)) << saved;
        EXPECT_EQ(saved.find("stale"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("[a]"), std::string::npos) << saved;
        CWxSettingsStore reread(file);
        EXPECT_EQ(reread.ReadString(kPrefs, "PathToSystemFolder"), "/kept");
        EXPECT_EQ(reread.ReadString(kAppKey, "Version"), " 1.1.12");
    }
}

// Names as panels and file systems have them, in any 8-bit encoding, go into the settings and
// come out byte for byte, so the last panel matches its entry in the panel list.
TEST(WxSettingsStore, EightBitTextComesBackByteForByte)
{
    // The first two literals are split after the escape because d is a hex digit: in one piece,
    // \xFC and d would be read as a single, too large character.
    const std::string texts[] = {
        "Presse S\xFC" "d",            // Latin-1
        "Presse S\xC3\xBC" "d",        // UTF-8
        "/data/M\xFC" "ller/Log\xE9",  // a folder whose name is not UTF-8
        " lead\ttab\\back\"quote\x7F\x80\xFF ",
        "\"quoted\"",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        qortest::TempDir dir;
        const auto file = dir / "Software.ini";
        qortest::ScriptedPrompts prompts;
        const CProgramLoader loader(2, dir / "none.txt");
        const CNameIpRec panel(text, {10, 0, 0, 9}, 10001);
        {
            CWxSettingsStore store(file);
            CAppShell shell(loader, store, prompts, dir.Path());
            shell.PathToSystemFolder = text;
            shell.SaveSettings(&panel);
        }
        EXPECT_TRUE(IsSoundSettingsText(qortest::ReadBytes(file)));

        CWxSettingsStore store(file);
        CAppShell shell(loader, store, prompts, dir.Path());
        // The panel is listed before loading. A count of 1 afterwards shows that the saved panel
        // met this entry and no second one was added.
        shell.m_panelList.Add(panel);
        CNameIpRec last;
        shell.LoadSettings(&last);
        EXPECT_EQ(shell.PathToSystemFolder, text);
        EXPECT_EQ(last.m_strName, text);
        EXPECT_EQ(shell.m_panelList.GetCount(), 1);
    }
}

// A value ends at a NUL byte, as registry strings do, and the file stays sound.
TEST(WxSettingsStore, AValueEndsAtANulByte)
{
    qortest::TempDir dir;
    const auto file = dir / "Software.ini";
    {
        CWxSettingsStore store(file);
        // The length of 5 carries the NUL and the two letters after it into the store; without it
        // the string would already end at ab and test nothing.
        store.WriteString(kPrefs, "Name", std::string("ab\0cd", 5));
        store.WriteInt(kPrefs, "After", 3);
        store.Flush();
    }
    EXPECT_TRUE(IsSoundSettingsText(qortest::ReadBytes(file)));
    CWxSettingsStore store(file);
    EXPECT_EQ(store.ReadString(kPrefs, "Name"), "ab");
    // A value written after the cut one still reads back, so the NUL did not end the file.
    EXPECT_EQ(store.ReadInt(kPrefs, "After"), 3);
}
