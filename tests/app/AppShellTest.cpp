/*
 * Checks how CAppShell takes its names from the program variant, makes its folder, and loads and
 * saves preferences, the last panel and the panel list. The tests run against an in-memory
 * settings store, scripted prompts and a temporary documents folder, and look at what the shell
 * leaves in them. The SettingsFile tests at the end cover the choice of the settings path and the
 * check that decides whether a settings text can be kept as written.
 */
#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/SettingsFile.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPrefs = "OLK\\OLK Remote File Manager\\User Preferences";
constexpr const char* kPanel = "OLK\\OLK Remote File Manager\\PanelDetails";
constexpr const char* kAppKey = "OLK\\OLK Remote File Manager";

// The version file named here does not exist, so the loader keeps variant 2 and the expected keys
// and versions are that variant's. m_shell is built from the members above it and has to stay
// declared after them.
class AppShell : public ::testing::Test {
protected:
    // Stores the address as the shell reads it, one integer per byte. The bytes are 32 bits wide
    // so that a test can store a value no address byte can hold.
    void StoreLastPanel(const std::string& name, const std::array<std::int32_t, 4>& bytes, std::int32_t port)
    {
        m_store.WriteString(kPanel, "PanelName", name);
        for (int i = 0; i < 4; ++i)
            m_store.WriteInt(kPanel, "PanelIp Address BYTE " + std::to_string(i), bytes[static_cast<std::size_t>(i)]);
        m_store.WriteInt(kPanel, "PortNumber", port);
    }

    qortest::TempDir m_documents;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
};

}  // namespace

TEST_F(AppShell, NamesFromTheVariant)
{
    EXPECT_EQ(m_shell.GetBaseTitle(), "OLK Remote File Manager 1.1.12");
    EXPECT_EQ(m_shell.GetSettingsKey(), kAppKey);
    // A version file holding 1 overrides the default 2 passed to the loader, and both the title
    // and the company part of the settings key change with it.
    qortest::WriteBytes(m_documents / "v1.txt", "1\n");
    const CProgramLoader halvet(2, m_documents / "v1.txt");
    const CAppShell other(halvet, m_store, m_prompts, m_documents.Path());
    EXPECT_EQ(other.GetBaseTitle(), "OLK Remote File Manager 1.1");
    EXPECT_EQ(other.GetSettingsKey(), "Halvet\\OLK Remote File Manager");
}

TEST_F(AppShell, CreateSystemFolderMakesTheFolderWithItsParents)
{
    const auto folder = m_shell.CreateSystemFolder();
    EXPECT_EQ(folder, m_documents / "OLK" / "OLK Remote File Manager");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(m_shell.GetPanelListPath(), folder / "PanelsList.INI");
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(AppShell, AFolderThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    // A plain file takes the place of the parent folder, so creating the folder below it must
    // fail.
    qortest::WriteBytes(m_documents / "OLK", "a file where the folder should be");
    m_shell.StartUp();
    ASSERT_FALSE(m_prompts.Messages().empty());
    EXPECT_EQ(m_prompts.Messages()[0].text,
              "Unable to create folder\n" + (m_documents / "OLK" / "OLK Remote File Manager").string());
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
    // The path is set even though the folder could not be made, and the missing panel list just
    // leaves the list empty.
    EXPECT_EQ(m_shell.PathToSystemFolder, (m_documents / "OLK" / "OLK Remote File Manager").string());
    EXPECT_TRUE(m_shell.m_panelList.IsEmpty());
}

TEST_F(AppShell, PreferencesDefaultToTheCurrentValuesAndNonZeroIsTrue)
{
    // The store is empty at this point, so these values must survive the load. A null record means
    // that the caller does not want the last panel.
    m_shell.PathToSystemFolder = "/start";
    m_shell.AutoAddCSVExt = true;
    m_shell.LoadSettings(nullptr);
    EXPECT_EQ(m_shell.PathToSystemFolder, "/start");
    EXPECT_FALSE(m_shell.AutoCreateLocalFolder);
    EXPECT_TRUE(m_shell.AutoAddCSVExt);

    // The dollar sign shows that a stored path comes back as it is, without expansion of
    // variables. Below, 7 loads as true, and a stored 0 replaces the true set earlier.
    m_store.WriteString(kPrefs, "PathToSystemFolder", "/data/$HOME/x");
    m_store.WriteInt(kPrefs, "AutoCreateLocalFolder", 7);
    m_store.WriteInt(kPrefs, "AutoAddCSVExt", 0);
    m_shell.LoadSettings(nullptr);
    EXPECT_EQ(m_shell.PathToSystemFolder, "/data/$HOME/x");
    EXPECT_TRUE(m_shell.AutoCreateLocalFolder);
    EXPECT_FALSE(m_shell.AutoAddCSVExt);
}

// Goes through four states of the stored panel in turn: nothing stored, a zero address, a panel
// already listed, and one that differs from the listed panel.
TEST_F(AppShell, TheLastPanelJoinsThePanelListUnlessZeroOrListed)
{
    CNameIpRec none;
    m_shell.LoadSettings(&none);
    EXPECT_TRUE(m_shell.m_panelList.IsEmpty());

    StoreLastPanel("Press 4", {0, 0, 0, 0}, 502);
    CNameIpRec zero;
    m_shell.LoadSettings(&zero);
    EXPECT_TRUE(m_shell.m_panelList.IsEmpty());
    EXPECT_EQ(zero.m_strName, "");

    // The listed name differs from the stored one only in letter case, which must count as the
    // same panel. The record still gets the name as stored.
    m_shell.m_panelList.Add(CNameIpRec("PRESS 4", {10, 0, 0, 4}, 502));
    StoreLastPanel("Press 4", {10, 0, 0, 4}, 502);
    CNameIpRec listed;
    m_shell.LoadSettings(&listed);
    EXPECT_EQ(listed.m_strName, "Press 4");
    EXPECT_EQ(listed.GetIpText(), "10.0.0.4");
    EXPECT_EQ(m_shell.m_panelList.GetCount(), 1);

    // Only the low 8 bits of a stored byte count: 260 - 256 = 4, so the address is again 10.0.0.4.
    // The port alone makes this a new entry, which is why the count goes to 2.
    StoreLastPanel("Press 4", {10, 0, 0, 260}, 503);
    CNameIpRec other;
    m_shell.LoadSettings(&other);
    ASSERT_EQ(m_shell.m_panelList.GetCount(), 2);
    EXPECT_EQ(m_shell.m_panelList.GetAt(1)->GetIpText(), "10.0.0.4");
    EXPECT_EQ(m_shell.m_panelList.GetAt(1)->m_nPort, 503);
}

TEST_F(AppShell, AStoredPanelWithoutNameOrPortGetsTheDefaults)
{
    // With just the first byte stored, the other three read as 0 and the port as 10001. The
    // missing name must clear "stale" rather than leave it in the record.
    m_store.WriteInt(kPanel, "PanelIp Address BYTE 0", 192);
    CNameIpRec rec;
    rec.m_strName = "stale";
    m_shell.LoadSettings(&rec);
    EXPECT_EQ(rec.m_strName, "");
    EXPECT_EQ(rec.GetIpText(), "192.0.0.0");
    EXPECT_EQ(rec.m_nPort, 10001);
}

TEST_F(AppShell, SaveSettingsWritesPreferencesPanelAndVersion)
{
    m_shell.PathToSystemFolder = "/data";
    m_shell.AutoCreateLocalFolder = true;
    const CNameIpRec panel("Press 4", {192, 168, 1, 20}, 10001);
    m_shell.SaveSettings(&panel);
    EXPECT_EQ(m_store.ReadString(kPrefs, "PathToSystemFolder"), "/data");
    EXPECT_EQ(m_store.ReadInt(kPrefs, "AutoCreateLocalFolder"), 1);
    EXPECT_EQ(m_store.ReadInt(kPrefs, "AutoAddCSVExt"), 0);
    EXPECT_EQ(m_store.ReadString(kPanel, "PanelName"), "Press 4");
    EXPECT_EQ(m_store.ReadInt(kPanel, "PanelIp Address BYTE 0"), 192);
    EXPECT_EQ(m_store.ReadInt(kPanel, "PanelIp Address BYTE 3"), 20);
    EXPECT_EQ(m_store.ReadInt(kPanel, "PortNumber"), 10001);
    // The leading space is part of the stored value.
    EXPECT_EQ(m_store.ReadString(kAppKey, "Version"), " 1.1.12");
    // The whole save is flushed once, not once per value.
    EXPECT_EQ(m_store.FlushCount(), 1);

    // Without a record the last panel stays as stored.
    m_shell.SaveSettings(nullptr);
    EXPECT_EQ(m_store.ReadString(kPanel, "PanelName"), "Press 4");
}

TEST_F(AppShell, TheFirstSaveRemovesOldKeysAndLaterSavesLeaveThemAlone)
{
    // Writing the value also creates the parent key, which is the one checked below.
    m_store.WriteString("OLK Remote File Manager\\Settings", "x", "old");
    m_store.CreateKey("OLK Remote File Manager 2\\Deep\\Deeper");
    // The old keys are top-level ones whose names begin with the program's name. This name is one
    // letter short and the next sits below another key, so both must stay.
    m_store.CreateKey("OLK Remote File Manage");
    m_store.CreateKey("Other\\OLK Remote File Manager");
    m_shell.SaveSettings(nullptr);
    EXPECT_FALSE(m_store.HasKey("OLK Remote File Manager"));
    EXPECT_FALSE(m_store.HasKey("OLK Remote File Manager 2"));
    EXPECT_FALSE(m_store.HasKey("OLK Remote File Manager 2\\Deep"));
    EXPECT_TRUE(m_store.HasKey("OLK Remote File Manage"));
    EXPECT_TRUE(m_store.HasKey("Other\\OLK Remote File Manager"));
    EXPECT_TRUE(m_store.HasKey(kPrefs));

    // The clean-up belongs to the first save of a shell, so a key made again afterwards outlives
    // the second save.
    m_store.CreateKey("OLK Remote File Manager");
    m_shell.SaveSettings(nullptr);
    EXPECT_TRUE(m_store.HasKey("OLK Remote File Manager"));
}

TEST_F(AppShell, StartUpAndShutDownKeepThePanelListAndSettings)
{
    m_shell.StartUp();
    EXPECT_TRUE(m_shell.m_panelList.IsEmpty());
    m_shell.m_panelList.Add(CNameIpRec("Press 4", {192, 168, 1, 20}, 10001));
    // An entry without a name must survive the trip through the file as well.
    m_shell.m_panelList.Add(CNameIpRec("", {10, 0, 0, 1}, 502));
    m_shell.AutoAddCSVExt = true;
    m_shell.ShutDown();
    EXPECT_TRUE(m_shell.m_panelList.IsEmpty());
    // Each line ends in two carriage returns and a line feed, and the nameless panel starts with
    // an empty field. This is the exact file format, so a change here would alter the files users
    // have.
    EXPECT_EQ(qortest::ReadBytes(m_shell.GetPanelListPath()), "Press 4|192.168.1.20|10001|\r\r\n|10.0.0.1|502|\r\r\n");

    // A second shell on the same store and folder stands for the next start of the program; what
    // it shows can only have come from the file and the store.
    CAppShell next(m_loader, m_store, m_prompts, m_documents.Path());
    next.StartUp();
    EXPECT_EQ(next.m_panelList.GetCount(), 2);
    EXPECT_TRUE(next.AutoAddCSVExt);
    EXPECT_EQ(next.PathToSystemFolder, (m_documents / "OLK" / "OLK Remote File Manager").string());
    EXPECT_TRUE(m_prompts.Messages().empty());
}

// The first argument counts only if it is an absolute path. Null, empty and relative values all
// fall back to .config in the home folder.
TEST(SettingsFile, FollowsXdgConfigHomeThenHome)
{
    EXPECT_EQ(SettingsFilePath("/x/cfg", "/home/u"), std::filesystem::path("/x/cfg/QorFileManager/Software.ini"));
    EXPECT_EQ(SettingsFilePath(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/QorFileManager/Software.ini"));
    EXPECT_EQ(SettingsFilePath("relative", "/home/u"),
              std::filesystem::path("/home/u/.config/QorFileManager/Software.ini"));
    EXPECT_EQ(SettingsFilePath("", "/home/u"), std::filesystem::path("/home/u/.config/QorFileManager/Software.ini"));
}

TEST(SettingsFile, SoundTextsAreThoseTheFileHoldsAsWritten)
{
    struct Case {
        std::string_view text;
        bool sound;
    };
    using namespace std::string_view_literals;
    // A byte such as 0xFC is sound inside a value but not in a group or key name. Its literal is
    // split after the escape, because the "d" that follows would otherwise be read as another hex
    // digit. The last case needs the sv suffix: without it the text would end at the zero byte and
    // be tested as "x=a", which is not the case meant.
    const Case cases[] = {
        {"", true},
        {"\n\n  \t\n; comment\n# comment\n", true},
        {"[OLK/OLK\\ Remote\\ File\\ Manager]\nVersion=\" 1.1.12\"\n"
         "[OLK/OLK\\ Remote\\ File\\ Manager/PanelDetails]\nPanelName=Presse S\xFC" "d\n"
         "PanelIp\\ Address\\ BYTE\\ 0=10\n",
         true},
        {"top=1\r\n[a]\r\nx = 1\ry=\r\n[a/b]  ; note\nx=\"\\ta\\\\b\\\"c\"\nz=a\"b \n", true},
        {"[a/b]\nx=1\n[a]\nx=2\n", true},  // a group made by its child's header gets its own once
        {"[a]\nx=1\n[b]\nx=1\n", true},
        // A group or a name twice, in any letter case: the reader stops or keeps both lines.
        {"[a]\n[a]\n", false},
        {"[a]\n[A]\n", false},
        {"[a]\nx=1\nX=2\n", false},
        {"x=1\nx=2\n[a]\n", false},
        // Names the reader takes for something else, or cannot take.
        {"=x\n", false},
        {"  = x\n", false},
        {"!x=1\n", false},
        {"a/b=1\n", false},
        {"[]\n", false},
        {"[a//b]\n", false},
        {"[a/..]\n", false},
        {"[./a]\n", false},
        {"[a\n", false},
        {"[a\\]\n", false},
        {"[a] x\n", false},
        {"[\xFC]\n", false},
        {"\xFC=1\n", false},
        {"[a\x01]\n", false},
        {"x\n", false},
        {"x\\=1\n", false},
        // Values the reader would change or complain about.
        {"x=a\\qb\n", false},
        {"x=a\\\n", false},
        {"x=\"a\n", false},
        {"x=\"a\"b\"\n", false},
        {"x=\"\n", false},
        {"x=a\0b\n"sv, false},
    };
    // Printing the text as a std::string shows control characters as escapes, so a failing case
    // can be told from its neighbours.
    for (const Case& c : cases) EXPECT_EQ(IsSoundSettingsText(c.text), c.sound) << testing::PrintToString(std::string(c.text));
}
