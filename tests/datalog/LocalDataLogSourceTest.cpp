// The data-log reader on a file of this computer: the same records as from a panel's card,
// growth seen while open, a file cut short or replaced refused with one text, and the files
// that are no data log, or no file at all, refused at open without waiting on them.

#include "datalog/LocalDataLogSource.h"
#include "datalog/ViewerSession.h"
#include "datalog/ViewerTexts.h"
#include "tests/datalog/LogFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using logtest::LogText;
using qortest::TempDir;

// Replaces the content in place: a file that is already there keeps its identity, and only its
// bytes change. That is why the "replaced" case below has to go through a rename.
void Write(const fs::path& file, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and a
    // reader opened next finds the whole text.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void Append(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// The cached lines and the record-set text after a read.
struct Outcome {
    std::string lines;
    std::string set;
    bool operator==(const Outcome&) const = default;
};

// Opens, reads and collects in a session of its own, so no cached record carries over between
// calls. It uses EXPECT, not ASSERT, because ASSERT returns without a value and this function must
// return one.
Outcome Read(IDataLogSource& source, const std::string& name, ReadMode mode, std::uint32_t count, std::uint32_t index)
{
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    EXPECT_TRUE(reader.Open(name)) << reader.GetErrorText();
    reader.SetReadCount(count);
    EXPECT_EQ(reader.ReadRecords(mode, index), ReadResult::Complete) << reader.GetErrorText();
    // The session is told of the new records before it is asked for the record-set text.
    session.NoteCacheChanged();
    Outcome outcome{{}, session.GetRecordSetText()};
    for (const CRecordView record : session.Cache()) outcome.lines += record.Line();
    return outcome;
}

TEST(LocalDataLog, ReadsTheSameRecordsAsFromACard)
{
    TempDir dir;
    // Large enough for several of the local file's blocks, with CR LF line ends.
    const std::string text = LogText(40000, true);
    Write(dir / "LOG.CSV", text);
    struct Case {
        ReadMode mode;
        std::uint32_t count;
        std::uint32_t index;
    };
    // Zeros fill the arguments a mode has no need of. Index 5000 and count 30000 both lie within
    // the 40000 records.
    for (const Case& c : {Case{ReadMode::All, 0, 0}, Case{ReadMode::Last, 10, 0}, Case{ReadMode::First, 7, 0},
                          Case{ReadMode::AtIndex, 30000, 5000}}) {
        CMemoryDataLogSource card(text);
        CLocalDataLogSource local;
        // The expected outcome comes from the in-memory source holding the same bytes. The two are
        // opened under different names, which is harmless because an Outcome holds no name.
        const Outcome expected = Read(card, "LOG.CSV", c.mode, c.count, c.index);
        // Without this, two reads that both brought nothing would compare equal and pass.
        EXPECT_FALSE(expected.lines.empty());
        EXPECT_EQ(Read(local, (dir / "LOG.CSV").string(), c.mode, c.count, c.index), expected)
            << static_cast<int>(c.mode) << " " << c.count << " " << c.index;
    }
}

TEST(LocalDataLog, SeesRecordsAppendedWhileOpenAndRefusesAFileCutShortOrReplaced)
{
    TempDir dir;
    const fs::path log = dir / "LOG.CSV";
    Write(log, LogText(20));
    struct Change {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the path as their
        // argument.
        void (*apply)(const fs::path&);
        std::string text;
    };
    const std::string path = log.string();
    for (const Change& change :
         {Change{"cut", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 35); },
                 path + " is shorter than when it was read (1036 bytes, not 1071); it was cut or rewritten."},
          Change{"replaced",
                 [](const fs::path& f) {
                     // Ten records are appended to the first 20 before this runs, so the new file
                     // with 30 is as long as the old one and its size gives nothing away. The
                     // rename puts another file under the name, while a descriptor already open
                     // stays with the old one.
                     Write(f.string() + ".new", LogText(30));
                     fs::rename(f.string() + ".new", f);
                 },
                 path + " was replaced by another file, or removed, since it was opened."}}) {
        // The round before left the log cut or replaced, so each round starts again from 20
        // records.
        Write(log, LogText(20));
        CLocalDataLogSource source;
        CViewerSession session(&source);
        CDataLogFile& reader = session.Reader();
        ASSERT_TRUE(reader.Open(path));
        reader.SetReadCount(10);
        // This first read happens at 20 records, so the next one has to notice that the file has
        // grown.
        ASSERT_EQ(reader.ReadRecords(ReadMode::Last, 0), ReadResult::Complete);

        std::string more;
        for (std::uint32_t i = 21; i <= 30; ++i) more += logtest::RecordLine(i);
        Append(log, more);
        ASSERT_EQ(reader.ReadRecords(ReadMode::All, 0), ReadResult::Complete) << reader.GetErrorText();
        EXPECT_EQ(reader.GetRecordCount(), 30u);
        session.NoteCacheChanged();
        // The read count of 10 set above does not limit ReadMode::All: all 30 records are in the
        // set.
        EXPECT_EQ(session.GetRecordSetText(), "(1 - 30)");

        change.apply(log);
        // The second attempt shows that a refusal lasts: the failed read must not take the changed
        // file as the new state. For the cut, 1071 - 35 = 1036 bytes, and both tries report the
        // same two numbers.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(reader.ReadRecords(ReadMode::All, 0), ReadResult::Failed) << change.name;
            EXPECT_EQ(reader.GetErrorText(), "Unable to read file " + path + "\n" + change.text) << change.name;
        }
        session.NoteCacheChanged();
        EXPECT_EQ(session.GetRecordSetText(), "(1 - 30)") << "what was read before stays";
    }
}

TEST(LocalDataLog, RefusesWhatIsNoDataLogFileWithoutWaitingOnIt)
{
    TempDir dir;
    Write(dir / "EMPTY.CSV", "");
    Write(dir / "NOTES.TXT", "nothing\nof a\nlog\n");
    fs::create_directory(dir / "FOLDER");
    // A plain open of a pipe for reading blocks until a writer comes, and none does here, so a
    // reader that waited would hang the test.
    ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
    // 2 GiB and more: sparse, so it costs no room.
    Write(dir / "HUGE.CSV", LogText(3));
    // 1 << 31 is 2147483648, the smallest size refused. The shift is done in uintmax_t because
    // that value does not fit a 32-bit int.
    fs::resize_file(dir / "HUGE.CSV", std::uintmax_t{1} << 31);
    // A name that is no UTF-8 opens like any other.
    const std::string latin1 = std::string("LOG") + static_cast<char>(0xE9) + ".CSV";
    // In UTF-8 the byte 0xE9 must be followed by continuation bytes, but here a dot follows.
    Write(dir / latin1, LogText(3));

    // Gives one string for either result, so refusals and the one success share a single
    // comparison.
    const auto open = [&](const std::string& name) {
        CLocalDataLogSource source;
        CViewerSession session(&source);
        const bool opened = session.Reader().Open((dir / name).string());
        return opened ? std::string("opened") : session.Reader().GetErrorText();
    };
    // Joining an empty name leaves the folder's path with a trailing separator, ready for a file
    // name.
    const std::string at = (dir / "").string();
    struct Case {
        std::string name;
        std::string text;
    };
    // A file refused at open gives two lines, the failure and then its reason. NOTES.TXT is
    // refused for its content, so its text is a single line.
    for (const Case& c : {
             Case{"MISSING.CSV", "Unable to open file " + at + "MISSING.CSV\n" + at + "MISSING.CSV: No such file or directory"},
             Case{"EMPTY.CSV", "Unable to open file " + at + "EMPTY.CSV\n" + at + "EMPTY.CSV is empty."},
             Case{"FOLDER", "Unable to open file " + at + "FOLDER\n" + at + "FOLDER is a folder, not a file."},
             Case{"PIPE", "Unable to open file " + at + "PIPE\n" + at + "PIPE is not a regular file (a pipe, socket or device)."},
             Case{"HUGE.CSV", "Unable to open file " + at + "HUGE.CSV\n" + at +
                                  "HUGE.CSV holds 2147483648 bytes; the viewer reads data logs of less than 2 GiB."},
             Case{"NOTES.TXT", at + "NOTES.TXT is not a data-log file: it needs a header line starting with date and "
                                    "time, then records of one length."},
             Case{latin1, "opened"},
         })
        EXPECT_EQ(open(c.name), c.text) << c.name;
}

TEST(LocalDataLog, AFileWithoutReadPermissionIsRefusedWithTheSystemsReason)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    Write(dir / "LOG.CSV", LogText(3));
    // This takes the owner's rights too. The file can still be deleted, since that depends on the
    // folder's permissions.
    fs::permissions(dir / "LOG.CSV", fs::perms::none);
    CLocalDataLogSource source;
    CViewerSession session(&source);
    EXPECT_FALSE(session.Reader().Open((dir / "LOG.CSV").string()));
    EXPECT_EQ(session.Reader().GetErrorText(), "Unable to open file " + (dir / "LOG.CSV").string() + "\n" +
                                                   (dir / "LOG.CSV").string() + ": Permission denied");
}

TEST(LocalDataLog, ViewingWritesNothing)
{
    TempDir dir;
    const std::string text = LogText(100);
    Write(dir / "LOG.CSV", text);
    // Taken after the file is written and before it is viewed, so any later write would show as a
    // newer time.
    const auto before = fs::last_write_time(dir / "LOG.CSV");
    CLocalDataLogSource source;
    Read(source, (dir / "LOG.CSV").string(), ReadMode::All, 0, 0);
    EXPECT_EQ(qortest::ReadBytes(dir / "LOG.CSV"), text);
    EXPECT_EQ(fs::last_write_time(dir / "LOG.CSV"), before);
    // One entry in the folder means that viewing left no temporary or lock file beside the log.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
