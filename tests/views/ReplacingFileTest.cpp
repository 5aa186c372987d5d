// A file replaced in one step: the replaced file keeps its permissions, and a symbolic link
// (also a relative one, a chain of them, one whose file does not exist yet) keeps standing while
// the file it leads to is replaced; nothing is left beside either.

#include "views/ReplacingFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lists everything in the folder, so a temporary file left behind shows up as an extra name. The
// names are sorted because a directory iterator gives them in no set order.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the whole sequence of Create, Write and Commit, stopping at the first step that fails. The
// error text is taken while the object still exists; the object is gone when this returns, so
// callers see the folder as it is after its destructor.
bool Replace(const fs::path& target, const std::string& bytes, std::string& error)
{
    CReplacingFile file;
    const bool done = file.Create(target) && file.Write(bytes) && file.Commit();
    error = file.GetErrorText();
    return done;
}

TEST(ReplacingFile, KeepsTheReplacedFilesPermissionsAndWritesThroughSymbolicLinks)
{
    struct Case {
        const char* what;
        // Lays out the two folders; returns the file that the written name leads to.
        std::function<fs::path(const qortest::TempDir& here, const qortest::TempDir& there)> layOut;
        // Left empty for a file that is new, whose permissions are then not checked.
        std::optional<fs::perms> perms;  // of the file written, when it existed before
        std::vector<std::string> hereNames;
        std::vector<std::string> thereNames;
    };
    // The old contents are longer than "new", so a file merely written over from its start would
    // keep a tail of them and fail the comparison. The permissions are set explicitly because
    // those of a newly made file depend on the process's umask.
    const auto file = [](const fs::path& path, fs::perms perms) {
        qortest::WriteBytes(path, "the old contents, longer than the new");
        fs::permissions(path, perms);
        return path;
    };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms groupReads = ownerOnly | fs::perms::group_read;
    const fs::perms everyoneRuns = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        {"a file only its owner reads",
         [&](const auto& here, const auto&) { return file(here / "out.csv", ownerOnly); }, ownerOnly, {"out.csv"}, {}},
        {"a file its group reads too",
         [&](const auto& here, const auto&) { return file(here / "out.csv", groupReads); }, groupReads, {"out.csv"}, {}},
        {"a file everyone may run",
         [&](const auto& here, const auto&) { return file(here / "out.csv", everyoneRuns); }, everyoneRuns, {"out.csv"}, {}},
        {"a link to a file in another folder",
         [&](const auto& here, const auto& there) {
             const fs::path target = file(there / "real.csv", groupReads);
             fs::create_symlink(target, here / "out.csv");
             return target;
         },
         groupReads, {"out.csv"}, {"real.csv"}},
        {"a relative link to a link to a file",
         [&](const auto& here, const auto& there) {
             const fs::path target = file(there / "real.csv", ownerOnly);
             // A relative link is resolved from the folder the link stands in, not from the
             // working directory. This one therefore means real.csv beside it, and the next,
             // standing in the other folder, needs a path that leads from there to second.csv.
             fs::create_symlink("real.csv", there / "second.csv");
             fs::create_symlink(fs::relative(there / "second.csv", here.Path()), here / "out.csv");
             return target;
         },
         ownerOnly, {"out.csv"}, {"real.csv", "second.csv"}},
        {"a link whose file does not exist yet",
         [&](const auto& here, const auto& there) {
             // The link is made without its file. Writing through it must create new.csv in the
             // other folder and leave the link in this one.
             fs::create_symlink(there / "new.csv", here / "out.csv");
             return there / "new.csv";
         },
         std::nullopt, {"out.csv"}, {"new.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qortest::TempDir here;
        qortest::TempDir there;
        const fs::path written = c.layOut(here, there);
        // Empty for a plain file.
        std::error_code notLink;
        const fs::path linkTarget = fs::read_symlink(here / "out.csv", notLink);

        std::string error;
        // The name written is out.csv in every case, never the file behind the link, so following
        // the link is left to the class. A failure here ends the test and the cases after it do
        // not run.
        ASSERT_TRUE(Replace(here / "out.csv", "new", error)) << error;
        EXPECT_EQ(qortest::ReadBytes(written), "new");
        std::error_code ec;
        // A link must still hold the very path it held before, relative or not. For a plain file
        // both reads fail and give an empty path, which shows that it did not turn into a link.
        EXPECT_EQ(fs::read_symlink(here / "out.csv", ec), linkTarget);
        // symlink_status does not follow links, so this looks at the written file itself and would
        // fail if a link stood in its place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
        if (c.perms) {
            EXPECT_EQ(static_cast<unsigned>(fs::status(written).permissions()), static_cast<unsigned>(*c.perms));
        }
        EXPECT_EQ(Names(here.Path()), c.hereNames);
        EXPECT_EQ(Names(there.Path()), c.thereNames);
    }
}

TEST(ReplacingFile, ALinkThatLeadsToItselfIsRefusedWithTheSystemsReason)
{
    qortest::TempDir here;
    // The two links name each other, so following either never reaches a file. The system reports
    // this as ELOOP, and the error text must be the system's own message for it.
    fs::create_symlink("b.csv", here / "a.csv");
    fs::create_symlink("a.csv", here / "b.csv");
    std::string error;
    EXPECT_FALSE(Replace(here / "a.csv", "new", error));
    EXPECT_EQ(error, std::strerror(ELOOP));
    // The refused attempt must leave the folder as it was: both links and no temporary file.
    EXPECT_EQ(Names(here.Path()), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_TRUE(fs::is_symlink(here / "a.csv"));
}

}  // namespace
