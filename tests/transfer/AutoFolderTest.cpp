// Automatic folders from file names, on a real folder.

#include "tests/tftp/TftpTestFiles.h"
#include "transfer/AutoFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace fs = std::filesystem;

struct NameCase {
    std::string name;
    std::optional<std::string> folder;  // under the root; none: not recognised
};

TEST(AutoFolderTest, FolderFromTheFileName)
{
    const NameCase cases[] = {
        {"90315A07.CSV", "Year 2019/Month 03/Day 15/Line A/Batch 07"},
        {"90315A07", "Year 2019/Month 03/Day 15/Line A/Batch 07"},
        {"00101L00.CSV", "Year 2010/Month 01/Day 01/Line L/Batch 00"},
        {"90231X01.CSV", "Year 2019/Month 02/Day 31/Line X/Batch 01"},  // the day is not checked against the month
        {"90315_ab.CSV", "Year 2019/Month 03/Day 15/Line _/Batch ab"},
        {"91315A07.CSV", std::nullopt},  // month 13
        {"90015A07.CSV", std::nullopt},  // month 00
        {"90300A07.CSV", std::nullopt},  // day 00
        {"90332A07.CSV", std::nullopt},  // day 32
        {"9031SA07.CSV", std::nullopt},  // day 1S
        {"X0315A07.CSV", std::nullopt},  // year not a digit
        {"90315A07.TXT.CSV", std::nullopt},  // the stem is 90315A07.TXT
        {".90315A07", std::nullopt},  // a first dot does not start an extension
        {"0315A07.CSV", std::nullopt},  // 7 characters
        {"9031.A07.CSV", std::nullopt},  // the stem is 9031.A07, its day .A
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        qortest::TestFolder root;
        fs::path folder = root.Path();
        std::string error;
        const bool ok = BuildAutoFolder(c.name, true, folder, error);
        if (c.folder) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(folder, root.Path() / *c.folder);
            EXPECT_TRUE(fs::is_directory(folder));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "Unable to recognise file name format for '" + c.name + "'.");
            EXPECT_EQ(folder, root.Path());
            EXPECT_TRUE(fs::is_empty(root.Path()));
        }
    }
}

TEST(AutoFolderTest, OffLeavesTheFolderAsItIs)
{
    fs::path folder = "/nowhere";
    std::string error;
    EXPECT_TRUE(BuildAutoFolder("not a dated name.txt", false, folder, error));
    EXPECT_EQ(folder, "/nowhere");
    EXPECT_TRUE(error.empty());
}

TEST(AutoFolderTest, FolderThatCannotBeMadeNamesTheFirstPathThatFailed)
{
    qortest::TestFolder root;
    fs::path folder = root / "missing";
    std::string error;
    EXPECT_FALSE(BuildAutoFolder("90315A07.CSV", true, folder, error));
    EXPECT_EQ(error, "Unable to create directory '" + (root / "missing" / "Year 2019").string() + "'.");
    EXPECT_EQ(folder, root / "missing");

    // A file in the way: the folders before it stay.
    fs::create_directories(root / "Year 2019" / "Month 03");
    qortest::WriteFile(root / "Year 2019" / "Month 03" / "Day 15", {'x'});
    folder = root.Path();
    EXPECT_FALSE(BuildAutoFolder("90315A07.CSV", true, folder, error));
    EXPECT_EQ(error, "Unable to create directory '" + (root / "Year 2019" / "Month 03" / "Day 15").string() + "'.");
    EXPECT_EQ(folder, root.Path());
}

TEST(AutoFolderTest, EnsureDirectoryMakesOneLevel)
{
    qortest::TestFolder root;
    std::string error;
    EXPECT_TRUE(EnsureDirectory(root.Path(), error));
    EXPECT_TRUE(EnsureDirectory(root / "new", error));
    EXPECT_TRUE(fs::is_directory(root / "new"));
    EXPECT_FALSE(EnsureDirectory(root / "a" / "b", error));
    EXPECT_EQ(error, "Unable to create directory '" + (root / "a" / "b").string() + "'.");
}

TEST(AutoFolderTest, IsAllDigits)
{
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("1S"));
    EXPECT_FALSE(IsAllDigits(" 1"));
    EXPECT_FALSE(IsAllDigits("\xd9"));  // an 8-bit character is not a digit
}

}  // namespace
