// The duplicate-file dialog's texts and the checks of its OK button.

#include "tests/tftp/TftpTestFiles.h"
#include "transfer/DuplicateFile.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Sets up the same kind of conflict without a dialog: the tests call the text and check functions
// directly on the data.
class DuplicateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 1234 bytes on disk differ from the 1300 in m_strSize, so the two lines cannot show
        // each other's size unnoticed.
        qortest::WriteFile(folder / "data.csv", std::vector<std::uint8_t>(1234));
        qortest::WriteFile(folder / "data2.csv", {});
        data.m_strFileName = "data.csv";
        data.m_strSize = "1300";
        data.m_strFolder = folder.Path();
        data.m_strTarget = folder / "data.csv";
    }

    qortest::TestFolder folder;
    DUPLICATE_FILE_DATA data;
};

TEST_F(DuplicateFileTest, TargetLineShowsTheSizeOfTheFileNowThere)
{
    EXPECT_EQ(SourceFileText(data), "Source File: data.csv ( Size: 1300 Bytes)");
    EXPECT_EQ(TargetFileText(data), (folder / "data.csv").string() + " ( Size: 1234 Bytes)");
    // The size is looked up when the text is made, and a target that does not exist counts as 0
    // bytes instead of failing.
    data.m_strTarget = folder / "gone.csv";
    EXPECT_EQ(TargetFileText(data), (folder / "gone.csv").string() + " ( Size: 0 Bytes)");
}

TEST_F(DuplicateFileTest, NewNamesThatKeepTheDialogOpen)
{
    // Blanks are trimmed before the comparison, so " data.csv " is still the old name. The name
    // \"..\" has no forbidden character and is refused because folder/.. exists, while
    // \"../up.csv\" already fails on its slash.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Please entry valid file name."},
        {" \t ", "Please entry valid file name."},
        {"DATA.CSV", "Please entry new file name."},
        {" data.csv ", "Please entry new file name."},
        {"a+b.csv", "Please entry valid file name."},
        {"a;b.csv", "Please entry valid file name."},
        {"[a].csv", "Please entry valid file name."},
        {"a\"b", "Please entry valid file name."},
        {"../up.csv", "Please entry valid file name."},
        {"a\\b", "Please entry valid file name."},
        {"a\x01.csv", "Please entry valid file name."},
        {"data2.csv", "File already exists.\nPlease entry new file name."},
        {"..", "File already exists.\nPlease entry new file name."},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        // A fresh copy for each case, so nothing one case changed can affect the next.
        DUPLICATE_FILE_DATA d = data;
        d.m_nAction = ACTION_RENAME;
        std::string shown;
        EXPECT_FALSE(CheckDuplicateFileAnswer(d, typed, true, shown));
        EXPECT_EQ(shown, message);
        EXPECT_EQ(d.m_strFileName, "data.csv");
        // The call passed true for the flag, but a refused answer must not store it.
        EXPECT_FALSE(d.m_bApplyToNext);
    }
    // Puts each forbidden character between two letters, where trimming cannot remove it and the
    // rest of the name is valid.
    for (char c : std::string("\"*+,/:;<=>?[\\]|")) {
        DUPLICATE_FILE_DATA d = data;
        d.m_nAction = ACTION_RENAME;
        std::string shown;
        EXPECT_FALSE(CheckDuplicateFileAnswer(d, std::string("x") + c + "y", false, shown)) << c;
    }
}

TEST_F(DuplicateFileTest, AcceptedAnswers)
{
    DUPLICATE_FILE_DATA d = data;
    d.m_nAction = ACTION_RENAME;
    std::string shown;
    EXPECT_TRUE(CheckDuplicateFileAnswer(d, "  my data.csv ", true, shown));
    EXPECT_EQ(d.m_strFileName, "my data.csv");
    EXPECT_TRUE(d.m_bApplyToNext);

    // Other actions take no name: whatever stands in the box is ignored.
    d = data;
    d.m_nAction = ACTION_OVERWRITE;
    // The same text is refused under Rename in the table above, so accepting it here shows that
    // the name check depends on the action.
    EXPECT_TRUE(CheckDuplicateFileAnswer(d, "a+b", true, shown));
    EXPECT_EQ(d.m_strFileName, "data.csv");
    EXPECT_TRUE(d.m_bApplyToNext);
}

}  // namespace
