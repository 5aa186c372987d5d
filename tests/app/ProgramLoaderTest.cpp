/*
 * Checks how CProgramLoader picks a product variant from a small version file or the default it is
 * given, and how the help book's path follows from the executable's. The loader tests write a
 * file, build a loader on it and compare the number read with the product row chosen. The help
 * tests compare paths and, for the search, create and remove real files in a temporary folder.
 */
#include "app/HelpTopics.h"
#include "app/ProgramLoader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProgramLoader, TheVariantTable)
{
    const auto table = ProductTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(std::string(table[0].pszVersion) + "/" + table[0].pszCompany, "1.1/Brightmoor");
    EXPECT_EQ(std::string(table[1].pszVersion) + "/" + table[1].pszCompany, "1.1/Halvet");
    EXPECT_EQ(std::string(table[2].pszVersion) + "/" + table[2].pszCompany, "1.1.12/OLK");
}

TEST(ProgramLoader, VersionFileChoosesTheVariant)
{
    struct Case {
        std::string bytes;
        std::int32_t variant;
        const char* company;
    };
    // The number read and the row used are separate: 12 stays in m_nVariant although the company
    // falls back to that of row 0. In the last case the literal is split so that "\0" and "1" do
    // not merge into one octal escape, and the length 2 keeps the zero byte in the string.
    const Case cases[] = {
        {"1\r\n", 1, "Halvet"},
        {"0", 0, "Brightmoor"},
        {"2", 2, "OLK"},
        {"12", 12, "Brightmoor"},      // no row 12
        {"7", 7, "Brightmoor"},
        {"x1", 0, "Brightmoor"},       // a letter reads as 0
        {" 1", 1, "Halvet"},
        {"-1", -1, "Brightmoor"},
        {"123456", 12, "Brightmoor"},  // only two bytes are read
        {"", 0, "Brightmoor"},         // nothing to read is not an error
        {std::string("\0" "1", 2), 0, "Brightmoor"},
    };
    qortest::TempDir dir;
    for (const Case& c : cases) {
        qortest::WriteBytes(dir / "version.txt", c.bytes);
        const CProgramLoader loader(2, dir / "version.txt");
        EXPECT_EQ(loader.m_nVariant, c.variant) << '"' << c.bytes << '"';
        EXPECT_STREQ(loader.GetCompany(), c.company) << '"' << c.bytes << '"';
        // The row's id matches the number read exactly when the number is one of the three rows, 0
        // to 2.
        EXPECT_EQ(loader.m_pProductInfo->nId == loader.m_nVariant, c.variant >= 0 && c.variant <= 2);
    }
}

TEST(ProgramLoader, MissingOrUnreadableVersionFileKeepsTheDefault)
{
    qortest::TempDir dir;
    const CProgramLoader missing(2, dir / "version.txt");
    EXPECT_EQ(missing.m_nVariant, 2);
    EXPECT_STREQ(missing.GetVersion(), "1.1.12");
    EXPECT_STREQ(missing.GetCompany(), "OLK");

    // A folder of that name exists but cannot be read as a file. The default is 1 this time, so
    // the result shows that the argument is used and not a fixed variant.
    std::filesystem::create_directory(dir / "version.txt");
    const CProgramLoader unreadable(1, dir / "version.txt");
    EXPECT_EQ(unreadable.m_nVariant, 1);
    EXPECT_STREQ(unreadable.GetCompany(), "Halvet");
}

TEST(HelpTopics, TheBookIsNamedAfterTheExecutable)
{
    EXPECT_EQ(HelpBookPath("/opt/qor/bin/QorFileManager"), std::filesystem::path("/opt/qor/bin/QorFileManager.htb"));
    EXPECT_EQ(HelpBookPath("/opt/qor/QorFileManager.exe"), std::filesystem::path("/opt/qor/QorFileManager.htb"));
    // The name is cut at its first dot, not at the last.
    EXPECT_EQ(HelpBookPath("/x/Qor.File.Manager"), std::filesystem::path("/x/Qor.htb"));
    EXPECT_EQ(HelpNotFoundText(10002), "Help Id 10002 (0x2712) not found.");
}

TEST(HelpTopics, TheBookIsFoundBesideTheExecutableFirstThenInThePrefixShareFolder)
{
    namespace fs = std::filesystem;
    const qortest::TempDir prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "qor-file-manager");
    const fs::path executable = prefix / "bin" / "QorFileManager";
    const fs::path beside = prefix / "bin" / "QorFileManager.htb";
    const fs::path shared = prefix / "share" / "qor-file-manager" / "QorFileManager.htb";

    EXPECT_EQ(FindHelpBook(executable), beside) << "neither: the missing book is reported beside the executable";
    qortest::WriteBytes(shared, "book");
    // The shared book is found from the executable's path: up from bin to the prefix, then down
    // into share.
    EXPECT_EQ(FindHelpBook(executable), shared);
    qortest::WriteBytes(beside, "book");
    EXPECT_EQ(FindHelpBook(executable), beside);
    // A folder of the book's name is no book.
    fs::remove(beside);
    // The shared book still exists here, so the search must pass over the folder and go on to it.
    fs::create_directory(beside);
    EXPECT_EQ(FindHelpBook(executable), shared);
}
