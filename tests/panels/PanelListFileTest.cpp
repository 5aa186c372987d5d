/*
 * Checks the panel list in memory and its round trip through the list file. Save writes the
 * records in order, going through a neighbouring ".tmp" file, and Load replaces the list with
 * whatever records it can parse. When Load finds no record it returns false and leaves the list
 * alone without a message, whereas a failed Save reports through the prompts. The file tests share
 * a fixture that gives each of them its own folder and recorder of messages.
 */
#include "panels/NameIpRecInfo.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using qortest::ReadBytes;
using qortest::WriteBytes;

namespace {

// The test framework builds a new fixture for every test, so files and recorded messages do not
// carry over.
class PanelListFile : public ::testing::Test {
protected:
    std::filesystem::path File() const { return CNameIpRecInfo::GetFilePath(m_dir.Path()); }

    // Gives the names in list order, which lets one comparison check count, order and duplicates.
    static std::vector<std::string> Names(const CNameIpRecInfo& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->m_strName);
        return names;
    }

    qortest::TempDir m_dir;
    qortest::ScriptedPrompts m_prompts;
};

}  // namespace

TEST_F(PanelListFile, LivesInTheGivenFolder)
{
    EXPECT_EQ(File(), m_dir.Path() / "PanelsList.INI");
}

TEST_F(PanelListFile, SaveWritesOneLinePerRecordInOrderWithDuplicates)
{
    CNameIpRecInfo list;
    list.Add(CNameIpRec("Press 4", {192, 168, 1, 20}, 10001));
    list.Add(CNameIpRec("", {10, 0, 0, 1}, 502));
    list.Add(CNameIpRec("Press 4", {192, 168, 1, 20}, 10001));
    ASSERT_TRUE(list.Save(File(), m_prompts));
    EXPECT_EQ(ReadBytes(File()), "Press 4|192.168.1.20|10001|\r\r\n"
                                 "|10.0.0.1|502|\r\r\n"
                                 "Press 4|192.168.1.20|10001|\r\r\n");
    EXPECT_TRUE(m_prompts.Messages().empty());

    CNameIpRecInfo loaded;
    ASSERT_TRUE(loaded.Load(File(), m_prompts));
    // The equal first and third records both come back, so neither saving nor loading merges
    // duplicates.
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Press 4", "", "Press 4"}));
    EXPECT_EQ(loaded.GetAt(1)->GetIpText(), "10.0.0.1");
    EXPECT_EQ(loaded.GetAt(1)->m_nPort, 502);
    // The temporary file must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));
}

TEST_F(PanelListFile, AnEmptyListSavesAsAnEmptyFileThatLoadsNothing)
{
    CNameIpRecInfo empty;
    ASSERT_TRUE(empty.Save(File(), m_prompts));
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);

    CNameIpRecInfo list;
    list.Add(CNameIpRec("Kept", {1, 2, 3, 4}, 1));
    // A file without records counts as nothing loaded, so the list keeps its old content instead
    // of being emptied.
    EXPECT_FALSE(list.Load(File(), m_prompts));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Kept"}));
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(PanelListFile, AMissingFileLoadsNothingSilently)
{
    CNameIpRecInfo list;
    list.Add(CNameIpRec("Kept", {1, 2, 3, 4}, 1));
    EXPECT_FALSE(list.Load(File(), m_prompts));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(PanelListFile, LoadReplacesTheListAndSkipsLinesWithoutRecords)
{
    // The blank line, the line with two fields and the three-part address are passed over without
    // stopping the load. The final line counts although the file ends without a line break.
    WriteBytes(File(), "Press 4|192.168.1.20|10001|\r\r\n"
                       "\r\n"
                       "Only|two fields\r\r\n"
                       "Short|1.2.3|10001|\r\r\n"
                       "Plant|10.0.0.1|502\n"
                       "Last|1.1.1.1|7");
    CNameIpRecInfo list;
    list.Add(CNameIpRec("Replaced", {9, 9, 9, 9}, 9));
    ASSERT_TRUE(list.Load(File(), m_prompts));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Press 4", "Plant", "Last"}));
    EXPECT_EQ(list.GetAt(1)->m_nPort, 502);
    EXPECT_EQ(list.GetAt(2)->m_nPort, 7);
}

TEST_F(PanelListFile, ADamagedFileLoadsWhatItCan)
{
    std::string bytes;
    // The length is given explicitly because the literal starts with a zero byte, where a plain
    // conversion would stop and yield an empty string.
    bytes += std::string("\x00\xff\xfe binary \x01\x02", 14) + "\n";
    // Its fields are well formed, yet the line is not among the three records expected below. The
    // lines after it must still be found.
    bytes += std::string(200000, 'x') + "|1.2.3.4|5|\n";  // far longer than any real line
    bytes += "Good|10.1.2.3|10001|\r\r\n";
    // The address parts wrap to their low bytes: 300 - 256 = 44, 400 - 256 = 144, 500 - 256 = 244
    // and 600 - 512 = 88. The byte 0xE9 in the name must pass through unchanged.
    bytes += "Name\xe9|300.400.500.600|99999999999|\n";
    // The port field is present but empty, which reads as 0. Without the second bar the line would
    // be no record.
    bytes += "NoEnd|1.2.3.4|";
    WriteBytes(File(), bytes);

    CNameIpRecInfo list;
    ASSERT_TRUE(list.Load(File(), m_prompts));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->m_strName, "Good");
    EXPECT_EQ(list.GetAt(1)->m_strName, "Name\xe9");
    EXPECT_EQ(list.GetAt(1)->GetIpText(), "44.144.244.88");
    EXPECT_EQ(list.GetAt(1)->m_nPort, 2147483647);
    EXPECT_EQ(list.GetAt(2)->m_nPort, 0);
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(PanelListFile, AFailedSaveKeepsThePreviousFile)
{
    const std::string before = "Old|1.2.3.4|10001|\r\r\n";
    WriteBytes(File(), before);
    // Something that cannot be replaced stands where the temporary file would go.
    std::filesystem::create_directory(File().string() + ".tmp");
    // A directory with something in it can be neither overwritten by a file nor deleted by a plain
    // remove.
    std::filesystem::create_directory(File().string() + ".tmp/inside");

    CNameIpRecInfo list;
    list.Add(CNameIpRec("New", {5, 6, 7, 8}, 1));
    EXPECT_FALSE(list.Save(File(), m_prompts));
    // The failure comes before the real file is touched, so its old bytes are still complete.
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(m_prompts.OnlyMessage(), "Unable to open OLK Remote File Manager Panel List Information file (*.INI).");
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
}

// Save does not create missing folders.
TEST_F(PanelListFile, ASaveIntoAMissingFolderFailsWithTheMessage)
{
    CNameIpRecInfo list;
    EXPECT_FALSE(list.Save(m_dir / "no such folder" / "PanelsList.INI", m_prompts));
    EXPECT_EQ(m_prompts.OnlyMessage(), kPanelListFileError);
}

TEST_F(PanelListFile, AReadOnlyFileIsReadButNotReplaced)
{
    // The superuser may write to read-only files, so the refusal expected below would not happen.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    const std::string before = "Locked|1.2.3.4|10001|\r\r\n";
    WriteBytes(File(), before);
    std::filesystem::permissions(File(), std::filesystem::perms::owner_read);

    CNameIpRecInfo list;
    ASSERT_TRUE(list.Load(File(), m_prompts));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Locked"}));
    list.Add(CNameIpRec("New", {5, 6, 7, 8}, 1));
    // Replacing a file by renaming another over it needs write permission on the folder only. The
    // refusal therefore has to come from the read-only state of the file itself.
    EXPECT_FALSE(list.Save(File(), m_prompts));
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(m_prompts.OnlyMessage(), kPanelListFileError);
}

TEST(PanelList, ContainsCopyFromAndRemove)
{
    CNameIpRecInfo list;
    list.Add(CNameIpRec("A", {1, 1, 1, 1}, 1));
    list.Add(CNameIpRec("B", {2, 2, 2, 2}, 2));
    // Contains compares like IsSame: letter case of the name is ignored, but a different port
    // makes a different panel.
    EXPECT_TRUE(list.Contains(CNameIpRec("b", {2, 2, 2, 2}, 2)));
    EXPECT_FALSE(list.Contains(CNameIpRec("B", {2, 2, 2, 2}, 3)));

    CNameIpRecInfo copy;
    copy.Add(CNameIpRec("Gone", {3, 3, 3, 3}, 3));
    // The copy drops what the target held before and duplicates the records, so the rename below
    // does not show in the source list.
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetCount(), 2);
    copy.GetAt(0)->m_strName = "Changed";
    EXPECT_EQ(list.GetAt(0)->m_strName, "A");

    copy.RemoveAt(0);
    EXPECT_EQ(copy.GetAt(0)->m_strName, "B");
    // Removing a record moves the later ones down, and an index past the end gives a null pointer.
    EXPECT_EQ(copy.GetAt(1), nullptr);
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
}
