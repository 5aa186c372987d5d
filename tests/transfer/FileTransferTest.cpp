// Copy and Move runs against the emulated panel on loopback, through both fetch paths.

#include "tests/support/LinkPlantingSockets.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/TransferTexts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
namespace tt = transfer_text;
using qortest::Answer;
using qortest::Content;
using qortest::FetchPath;
using qortest::ReadText;
using qortest::RecordingHost;
using qortest::ShownMessage;
using qortest::TransferFixture;
using qortest::TreeOf;
using Names = std::vector<std::string>;

// Runs each test once by card reads and once by TFTP. The bodies look at GetParam() where the two
// paths need a different fault or report a different text; everything else must be the same for
// both.
class FileTransferPathTest : public ::testing::TestWithParam<FetchPath> {
protected:
    // The TFTP server takes port 69, so each TFTP test has a loopback address of its own.
    std::string Address(int n) const
    {
        return GetParam() == FetchPath::Tftp ? "127.0.70." + std::to_string(n) : "127.0.0.1";
    }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, FileTransferPathTest, ::testing::Values(FetchPath::CardReads, FetchPath::Tftp),
                         qortest::FetchPathName);

TEST_P(FileTransferPathTest, CopiesTheSelectionAndPassesOverFoldersAndEmptyFiles)
{
    TransferFixture panel(GetParam(), Address(1));
    // The folder and the empty file belong to the selection, so they count towards the five
    // entries although nothing is fetched for them.
    fs::create_directory(panel.Card() / "SUB");
    panel.PutOnCard("A.CSV", Content(3000, 1));
    panel.PutOnCard("B.CSV", Content(70000, 2));
    panel.PutOnCard("C.TXT", Content(600, 3));
    panel.PutOnCard("EMPTY.CSV", "");
    RecordingHost host;
    auto transfer = panel.MakeTransfer(host);
    const TRANSFER_REQUEST request = panel.Request();
    ASSERT_EQ(request.selected.size(), 5u);

    EXPECT_TRUE(transfer->TransferSelectedFiles(request));

    EXPECT_EQ(host.endStatus, TRANSFER_OK);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), Content(3000, 1));
    EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), Content(70000, 2));
    EXPECT_EQ(ReadText(panel.Root() / "C.TXT"), Content(600, 3));
    EXPECT_EQ(TreeOf(panel.Root()), (Names{"A.CSV", "B.CSV", "C.TXT"}));
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    EXPECT_EQ(transfer->GetCopiedNames(), (Names{"A.CSV", "B.CSV", "C.TXT"}));
    // \"of 5\" counts the whole selection, but the passed-over entries get no line of their own. A
    // step is reported when the next file begins and once more at the end: two between the three
    // files and one after the last. The tree is updated before the transfer mode goes off.
    EXPECT_EQ(host.events, (Names{
                               "mode on 5",
                               "1051 Tranferring files 1 of 5...  ",
                               "1052 Tranferring A.CSV...",
                               "1051 Tranferring files 2 of 5...  ",
                               "step",
                               "1052 Tranferring B.CSV...",
                               "1051 Tranferring files 3 of 5...  ",
                               "step",
                               "1052 Tranferring C.TXT...",
                               "step",
                               "select " + panel.Root().string(),
                               "show 3",
                               "mode off 5",
                           }));
    EXPECT_EQ(host.shownFiles,
              (std::vector<fs::path>{panel.Root() / "A.CSV", panel.Root() / "B.CSV", panel.Root() / "C.TXT"}));
    ASSERT_FALSE(host.progress.empty());
    // Each pair holds the bytes received so far and the size from the listing. C.TXT is fetched
    // last, so its full 600 bytes end the list.
    EXPECT_EQ(host.progress.back(), std::make_pair(std::int64_t{600}, std::int64_t{600}));
    // B.CSV is not the last file, so its final pair has to be looked for inside the list.
    EXPECT_TRUE(std::find(host.progress.begin(), host.progress.end(),
                          std::make_pair(std::int64_t{70000}, std::int64_t{70000})) != host.progress.end());
    EXPECT_EQ(host.fetches,
              (Names{"start A.CSV 3000", "arrived", "start B.CSV 70000", "arrived", "start C.TXT 600", "arrived"}));
}

TEST_P(FileTransferPathTest, CancelDuringTheSecondOfThreeFilesLeavesNoPartAndMoveDeletesNothing)
{
    TransferFixture panel(GetParam(), Address(2));
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"}) panel.PutOnCard(name, Content(20000, 4));
    RecordingHost host;
    auto transfer = panel.MakeTransfer(host);
    int blocksOfB = 0;
    // Lets A.CSV arrive untouched and asks for the cancel from within the first progress call of
    // B.CSV, which is the middle of a fetch.
    host.onProgress = [&](std::int64_t, std::int64_t) {
        if (host.currentFile != "Tranferring B.CSV...") return;
        ++blocksOfB;
        transfer->RequestCancel();
    };

    EXPECT_FALSE(transfer->MoveSelectedFiles(panel.Request()));

    EXPECT_EQ(blocksOfB, 1);  // noticed right after the block it was asked in
    // The host is told that the run was cancelled, while the transfer object is already back at
    // its resting status and ready for another run.
    EXPECT_EQ(host.endStatus, TRANSFER_CANCELLED);
    EXPECT_EQ(transfer->GetTransferStatus(), TRANSFER_OK);
    // The copy reports the cancelled file, then Move adds that its copying failed. The second
    // message does not appear in the runs that only copy.
    EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{tt::CopyCancelledText("B.CSV"), MessageIcon::Error},
                                                         {std::string(tt::kMoveCopyFailed), MessageIcon::Error}}));
    // Cancelling does not undo finished files: A.CSV stays complete, and B.CSV leaves no part
    // behind.
    EXPECT_EQ(TreeOf(panel.Root()), Names{"A.CSV"});
    EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), Content(20000, 4));
    // The tree shows what the run wrote before it stopped, though it selects nothing.
    EXPECT_EQ(host.shownFiles, std::vector<fs::path>{panel.Root() / "A.CSV"});
    EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(), [](const std::string& e) { return e.starts_with("select"); }), 0);
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "1052 Tranferring C.CSV..."), 0);
    // Move starts its delete phase only after the whole copy has succeeded, so even A.CSV, which
    // did arrive, stays on the card.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "delete on"), 0);
    EXPECT_TRUE(panel.OnCard("A.CSV") && panel.OnCard("B.CSV") && panel.OnCard("C.CSV"));
    EXPECT_EQ(host.fetches, (Names{"start A.CSV 20000", "arrived", "start B.CSV 20000", "not arrived"}));
}

TEST_P(FileTransferPathTest, PanelLostMidFileKeepsThePreviousTargetAndMoveDeletesNothing)
{
    TransferFixture panel(GetParam(), Address(3));
    panel.PutOnCard("A.CSV", Content(2000, 5));
    panel.PutOnCard("B.CSV", Content(40000, 6));
    qortest::WriteText(panel.Root() / "B.CSV", "the copy of yesterday");
    RecordingHost host;
    // B.CSV exists locally, so the run asks about it. Without this answer it would not be
    // overwritten, and the fault would never meet an old target.
    host.dialog = Answer(ACTION_OVERWRITE);
    auto transfer = panel.MakeTransfer(host);
    const TRANSFER_REQUEST request = panel.Request();
    // At 254 bytes a read, the 2000 bytes of A.CSV take 8 reads, so A costs 1 + 1 + 2 + 8 + 1 = 13
    // requests and completes. B then stops after 20 reads, which is 5080 of its 40000 bytes.
    // Changing the size of A.CSV changes the first number.
    if (GetParam() == FetchPath::CardReads) {
        // A: prepare, open, two seeks, 8 reads, close; B: prepare, open, two seeks, then 20 reads.
        panel.Server().SetFaults({.closeAfter = 13 + 4 + 20});
    } else {
        // TFTP has no such request count to go by, so the server is stopped once 8192 bytes of
        // B.CSV have arrived, well before its 40000.
        host.onProgress = [&](std::int64_t bytes, std::int64_t) {
            if (host.currentFile != "Tranferring B.CSV..." || bytes < 8192) return;
            panel.Tftp()->Stop();
            panel.DeclareSilence();
        };
    }

    EXPECT_FALSE(transfer->MoveSelectedFiles(request));

    EXPECT_EQ(host.endStatus, TRANSFER_FAILED);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    // The last line of the report depends on the path, because each one words its own failure.
    const std::string why =
        GetParam() == FetchPath::CardReads ? "\nUnable to read file B.CSV" : "\nError in copying B.CSV";
    EXPECT_TRUE(host.messages[0].text.ends_with(why)) << host.messages[0].text;
    // The ending alone would also match a report without a cause, so the text has to be longer
    // than that.
    EXPECT_GT(host.messages[0].text.size(), why.size());  // with the channel's or the client's text first
    EXPECT_EQ(host.messages[1], (ShownMessage{tt::CopyFailedText("B.CSV"), MessageIcon::Error}));
    EXPECT_EQ(host.messages[2], (ShownMessage{std::string(tt::kMoveCopyFailed), MessageIcon::Error}));
    // The old copy survives because the new bytes are gathered in a temporary file and the target
    // is replaced only once they are complete.
    EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), "the copy of yesterday");
    EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), Content(2000, 5));
    EXPECT_EQ(TreeOf(panel.Root()), (Names{"A.CSV", "B.CSV"}));
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    EXPECT_TRUE(panel.OnCard("A.CSV") && panel.OnCard("B.CSV"));
}

TEST_P(FileTransferPathTest, FullDiskKeepsThePreviousTargetAndIsReported)
{
    TransferFixture panel(GetParam(), Address(4));
    panel.PutOnCard("B.CSV", Content(5000, 7));
    qortest::WriteText(panel.Root() / "B.CSV", "the copy of yesterday");
    RecordingHost host;
    host.dialog = Answer(ACTION_OVERWRITE);
    auto transfer = panel.MakeTransfer(host);
    const TRANSFER_REQUEST request = panel.Request();

    // Once the last block is in, no file may grow beyond 1 KiB: the card path still has its
    // temporary file to close, the TFTP path has closed it and copies into place next.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with EFBIG instead, and the code under test sees an ordinary
    // write error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    host.onProgress = [&](std::int64_t bytes, std::int64_t size) {
        // Waits for the last block, 5000 of 5000 bytes, so that the fetch itself succeeds and the
        // failure falls on what follows it.
        if (bytes != size) return;
        rlimit small = old;
        // Lowers the soft limit and leaves the hard one alone, since an ordinary process may raise
        // its soft limit again up to the hard one.
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    // The result is kept and checked later. The limit holds for the whole process, so it has to be
    // lifted before anything else writes a file, including a test report.
    const bool ok = transfer->TransferSelectedFiles(request);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(host.endStatus, TRANSFER_FAILED);
    // The card path fails on its temporary file and gives a general write error. The TFTP path
    // fails while copying into place, so its text names the target and the system's reason.
    const std::string first = GetParam() == FetchPath::CardReads
                                  ? std::string(tt::kFwriteError)
                                  : tt::LocalWriteFailedText(panel.Root() / "B.CSV", std::strerror(EFBIG));
    EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{first, MessageIcon::Error},
                                                         {tt::CopyFailedText("B.CSV"), MessageIcon::Error}}));
    EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), "the copy of yesterday");
    EXPECT_EQ(TreeOf(panel.Root()), Names{"B.CSV"});
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
}

// A file the panel gives as far longer than its listing (a listing of 8 bytes, then 17 MiB) is
// not what was listed: its copy stops, says why and leaves nothing.
TEST_P(FileTransferPathTest, AFileFarLongerThanListedIsNotCopied)
{
    TransferFixture panel(GetParam(), Address(20));
    panel.PutOnCard("A.CSV", "8 bytes.");
    RecordingHost host;
    auto transfer = panel.MakeTransfer(host);
    // Taken while the file still has 8 bytes. The file is replaced afterwards, so the listing in
    // the request is out of date when the run starts.
    const TRANSFER_REQUEST request = panel.Request();
    // Built from the bound itself, one MiB above it, so the test still exceeds the limit if the
    // bound is changed.
    const std::int64_t grown = CFileTransfer::MostBytesFor(8) + 1024 * 1024;
    panel.PutOnCard("A.CSV", std::string(static_cast<std::size_t>(grown), 'x'));

    EXPECT_FALSE(transfer->MoveSelectedFiles(request));

    ASSERT_FALSE(host.messages.empty());
    // The start and the end are compared and the byte count between them is left open, because the
    // two paths notice the excess at different points.
    const std::string& text = host.messages[0].text;
    EXPECT_TRUE(text.starts_with("A.CSV was listed with 8 bytes, but the panel gave ")) << text;
    EXPECT_TRUE(text.ends_with("; no log grows that much meanwhile, so it was not copied.")) << text;
    EXPECT_EQ(TreeOf(panel.Root()), Names{});
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    EXPECT_TRUE(panel.OnCard("A.CSV"));
    // The card path knows the size at the open and reads nothing; TFTP stops at the bound.
    EXPECT_LE(host.progress.empty() ? 0 : host.progress.back().first, CFileTransfer::MostBytesFor(8));
}

// A listing that no folder here has room for: nothing is fetched, and the message says where.
TEST_P(FileTransferPathTest, NoRoomForTheListedSizeFetchesNothing)
{
    TransferFixture panel(GetParam(), Address(21));
    panel.PutOnCard("A.CSV", Content(700, 3));
    RecordingHost host;
    auto transfer = panel.MakeTransfer(host);
    TRANSFER_REQUEST request = panel.Request();
    CDirData listing;
    // Starts from the real entry, so the file exists on the card and the size is the one thing
    // that is wrong.
    DIR_DATA entry = request.listing.GetAt(request.selected.at(0));
    // This number still fits a signed 64-bit integer, whose largest value is about 9.2 times 10 to
    // the 18th. The run therefore fails for lack of room and not because the size cannot be read.
    entry.m_strSize = "2000000000000000000";
    listing.Add(entry);
    request.listing = listing;
    // The selection holds indexes into the listing, and the new listing has a single entry, so the
    // old index may no longer fit.
    request.selected = {0};

    EXPECT_FALSE(transfer->TransferSelectedFiles(request));

    ASSERT_FALSE(host.messages.empty());
    // The room is checked in the temporary folder, where the fetched bytes go first. What follows
    // the colon depends on the machine and is not compared.
    EXPECT_TRUE(host.messages[0].text.starts_with("Not enough room for A.CSV (2000000000000000000 bytes) in " +
                                                  panel.Temporary().string() + ": "))
        << host.messages[0].text;
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(TreeOf(panel.Root()), Names{});
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
}

TEST_P(FileTransferPathTest, MoveDeletesExactlyTheCopiedFiles)
{
    TransferFixture panel(GetParam(), Address(5));
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"}) panel.PutOnCard(name, Content(1000, 8));
    qortest::WriteText(panel.Root() / "B.CSV", "kept");
    RecordingHost host;
    // B.CSV is the one name that exists locally, so this answer applies to it alone.
    host.dialog = Answer(ACTION_SKIP);
    auto transfer = panel.MakeTransfer(host);

    // A skipped file is not a failure, so Move goes on to its delete phase and succeeds.
    EXPECT_TRUE(transfer->MoveSelectedFiles(panel.Request()));

    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.events.back(), "delete ok");
    EXPECT_FALSE(panel.OnCard("A.CSV"));
    // The delete goes by what was copied, not by what was selected. Deleting B.CSV would lose the
    // panel's data, since the local file still holds the older text.
    EXPECT_TRUE(panel.OnCard("B.CSV"));
    EXPECT_FALSE(panel.OnCard("C.CSV"));
    EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), "kept");
    EXPECT_EQ(ReadText(panel.Root() / "C.CSV"), Content(1000, 8));
}

// The rest does not depend on the fetch path: card reads.
class FileTransferTest : public ::testing::Test {
protected:
    TransferFixture panel{FetchPath::CardReads};
    RecordingHost host;
    // Declared last because it is made from panel and host. Members are destroyed in reverse
    // order, so it also goes before them.
    std::unique_ptr<CFileTransfer> transfer = panel.MakeTransfer(host);
};

// Both faults strike in the middle of a read, after the open has succeeded. The old target must
// survive and no part of the new file may remain.
TEST(FileTransferFaultTest, PanelThatStopsAnsweringOrShortensTheFileKeepsThePreviousTarget)
{
    struct Case {
        const char* what;
        std::function<void(TransferFixture&)> inject;
        const char* channelText;  // how the card error report begins; empty: the message alone
    };
    const Case cases[] = {
        {"stops answering",
         [](TransferFixture& p) {
             p.Server().SetFaults({.mute = true});
             p.DeclareSilence();
         },
         "Incorrect Communication Packet  (Time Out Error)."},
        {"file shrinks", [](TransferFixture& p) { fs::resize_file(p.Card() / "B.CSV", 10000); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferFixture panel(FetchPath::CardReads);
        panel.PutOnCard("B.CSV", Content(200000, 10));  // beyond what the panel reads ahead
        qortest::WriteText(panel.Root() / "B.CSV", "the copy of yesterday");
        RecordingHost host;
        host.dialog = Answer(ACTION_OVERWRITE);
        auto transfer = panel.MakeTransfer(host);
        const TRANSFER_REQUEST request = panel.Request();
        // Strikes after 20 reads of 254 bytes, at 5080 bytes. The comparison is for equality, so
        // the fault is set once, and it relies on progress being reported after each read. The
        // shrunken file still has data beyond this point.
        host.onProgress = [&](std::int64_t bytes, std::int64_t) {
            if (bytes == 20 * 254) c.inject(panel);
        };

        EXPECT_FALSE(transfer->TransferSelectedFiles(request));

        EXPECT_EQ(host.endStatus, TRANSFER_FAILED);
        ASSERT_EQ(host.messages.size(), 2u);
        // An empty channelText matches any beginning, so for the shrinking file the check two
        // lines below does the work.
        EXPECT_TRUE(host.messages[0].text.starts_with(c.channelText)) << host.messages[0].text;
        EXPECT_TRUE(host.messages[0].text.ends_with("Unable to read file B.CSV")) << host.messages[0].text;
        // Requires the bare message exactly when no channel error is expected, so a lost report
        // and a surplus one both fail.
        EXPECT_EQ(host.messages[0].text == "Unable to read file B.CSV", *c.channelText == '\0');
        EXPECT_EQ(host.messages[1], (ShownMessage{tt::CopyFailedText("B.CSV"), MessageIcon::Error}));
        EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), "the copy of yesterday");
        EXPECT_EQ(TreeOf(panel.Root()), Names{"B.CSV"});
        EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    }
}

// Panels that send more bytes than the open reported: each file arrives exactly as long as the
// open said.
TEST(FileTransferFaultTest, BytesPastTheOpenedLengthNeverReachTheFile)
{
    struct Case {
        const char* what;
        qorsim::CardFaults cardFaults;
        std::size_t arrives;  // bytes of the card's file that reach the target
    };
    const std::string content = Content(900, 11);
    // openShortBy is taken off the length that the open reports. With 254 the panel reports 646
    // bytes: two reads bring 508 and leave 138 to take, although the card can still give more.
    // With 892 it reports 8, so the very first read brings too much.
    const Case cases[] = {
        {"a read longer than the open reported", {.openShortBy = 254}, 900 - 254},
        {"a first read longer than the open reported", {.openShortBy = 900 - 8}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferFixture panel(FetchPath::CardReads, "127.0.0.1", c.cardFaults);
        panel.PutOnCard("A.CSV", content);
        RecordingHost host;
        auto transfer = panel.MakeTransfer(host);
        const TRANSFER_REQUEST request = panel.Request();

        // The run succeeds: the length from the open decides what the file is, and the surplus
        // bytes are dropped without a message.
        EXPECT_TRUE(transfer->TransferSelectedFiles(request));

        EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
        EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), content.substr(0, c.arrives));
        // The value -1 stands for no progress at all, which fails the comparison without calling
        // back() on an empty list.
        EXPECT_EQ(host.progress.empty() ? -1 : host.progress.back().first, static_cast<std::int64_t>(c.arrives));
    }
}

// A panel that sends an answer no request asked for, numbered as the next request, could have
// it taken for that request's answer: the copy fails, says why, and leaves no file.
TEST(FileTransferFaultTest, AnAnswerNoRequestAskedForFailsTheCopyAndLeavesNoFile)
{
    const std::string content = Content(900, 11);
    // The three distances put the first stray answer at different points of the exchange, so the
    // failure does not depend on which request it meets.
    for (const unsigned every : {1u, 3u, 6u}) {
        SCOPED_TRACE(every);
        TransferFixture panel(FetchPath::CardReads, "127.0.0.1");
        panel.PutOnCard("A.CSV", content);
        RecordingHost host;
        auto transfer = panel.MakeTransfer(host);
        const TRANSFER_REQUEST request = panel.Request();
        // Set after the request has been built, so the transfer itself is what meets the stray
        // answers.
        panel.Server().SetFaults({.extraEvery = every});

        EXPECT_FALSE(transfer->TransferSelectedFiles(request));

        EXPECT_EQ(host.endStatus, TRANSFER_FAILED);
        ASSERT_FALSE(host.messages.empty());
        // Searches inside the text, because the lines around the channel's error depend on which
        // request was hit.
        EXPECT_NE(host.messages[0].text.find("Incorrect Communication Packet  (Incorrect message number)."),
                  std::string::npos)
            << host.messages[0].text;
        EXPECT_EQ(TreeOf(panel.Root()), Names{});
        EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
    }
}

// The run's temporary file is written and read through the stream that made it, never opened
// again by its name: a link planted there in the meantime leads nowhere.
TEST(FileTransferFaultTest, TheTemporaryFileIsNeverOpenedAgainByItsName)
{
    TransferFixture panel(FetchPath::Tftp, "127.0.70.16");
    panel.PutOnCard("A.CSV", Content(3000, 12));
    // Lies beside the root folder, outside the folders the run writes to, so a change to it could
    // come only through the link.
    const fs::path victim = panel.Root().parent_path() / "victim.txt";
    qortest::WriteText(victim, "keep");
    qortest::LinkPlantingSockets planting(
        panel.Temporary(), [](const std::string& name) { return name.starts_with("tmp"); }, victim);
    RecordingHost host;
    // Built directly instead of through MakeTransfer, so that the sockets that plant the link can
    // be passed in.
    CFileTransfer transfer(host, {}, planting);

    EXPECT_TRUE(transfer.TransferSelectedFiles(panel.Request()));

    // Without this the test would also pass if no link had ever been planted.
    EXPECT_EQ(planting.Planted(), 1);
    // Writing through the link would have replaced this text. Reading through it would have put
    // \"keep\" into A.CSV, which the next check rules out.
    EXPECT_EQ(ReadText(victim), "keep");
    EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), Content(3000, 12));
    EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
}

// Failures a user meets, one file each: what the run shows, and that it leaves nothing behind.
TEST(FileTransferFaultTest, FailuresOfOneFileShowTheirTexts)
{
    const std::string refused =
        "File System Error.\nCommand: 143\nError Code: 24\nThe panel answered message 143 with error 24";
    // With 513 characters the name alone is larger than 512 bytes, before the rest of the request
    // is added.
    const std::string longName(513, 'L');
    struct Case {
        const char* what;
        FetchPath path;
        // Breaks either the panel's side or the request. A copy case applies it before the run, a
        // Move case after the file has arrived.
        std::function<void(TransferFixture&, TRANSFER_REQUEST&)> inject;
        bool move;
        std::vector<ShownMessage> messages;
        int status;
    };
    const auto error = [](std::string text) { return ShownMessage{std::move(text), MessageIcon::Error}; };
    // The folder /proc exists but no file can be created in it, so the run gets as far as making
    // its temporary file. The first case below names a folder that does not exist and stops
    // earlier, with the copy message alone.
    const auto noTemporaryFile = [](TransferFixture&, TRANSFER_REQUEST&) { ::setenv("TMPDIR", "/proc", 1); };
    const Case cases[] = {
        {"no temporary folder",
         FetchPath::CardReads,
         [](TransferFixture& p, TRANSFER_REQUEST&) { ::setenv("TMPDIR", (p.Temporary() / "none").c_str(), 1); },
         false,
         {error(tt::CopyFailedText("A.CSV"))},
         TRANSFER_FAILED},
        {"the remote open fails",
         FetchPath::CardReads,
         [](TransferFixture& p, TRANSFER_REQUEST&) { fs::remove(p.Card() / "A.CSV"); },
         false,
         {error(refused + "\n" + tt::UnableToOpenText("A.CSV")), error(tt::CopyFailedText("A.CSV"))},
         TRANSFER_FAILED},
        {"no temporary file by card reads",
         FetchPath::CardReads,
         noTemporaryFile,
         false,
         {error(std::string(tt::kCantOpenLocalFile)), error(tt::CopyFailedText("A.CSV"))},
         TRANSFER_FAILED},
        {"no temporary file by TFTP",
         FetchPath::Tftp,
         noTemporaryFile,
         false,
         {error(tt::TftpFailedText("Can't open file.", "A.CSV")), error(tt::CopyFailedText("A.CSV"))},
         TRANSFER_FAILED},
        {"a name too long for a TFTP request",
         FetchPath::Tftp,
         [&](TransferFixture&, TRANSFER_REQUEST& r) {
             // The entry is replaced and the selection is left as it was, so its index now leads
             // to the long name.
             r.listing.RemoveAll();
             r.listing.Add({longName, "10", {}});
         },
         false,
         {error(tt::TftpFailedText("Can't create write req.", longName)), error(tt::CopyFailedText(longName))},
         TRANSFER_FAILED},
        {"a TFTP server address that is not one",
         FetchPath::Tftp,
         [](TransferFixture&, TRANSFER_REQUEST& r) { r.strIpText += " "; },
         false,
         {error(tt::TftpFailedText("Invalid server address.", "A.CSV")), error(tt::CopyFailedText("A.CSV"))},
         TRANSFER_FAILED},
        {"Move's delete fails",
         FetchPath::CardReads,
         [](TransferFixture& p, TRANSFER_REQUEST&) { fs::remove(p.Card() / "A.CSV"); },
         true,
         {error(refused + "\nError in deleting file.\nCould not delete A.CSV.")},
         TRANSFER_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The TFTP cases can share one address because each fixture is gone before the next one is
        // built.
        TransferFixture panel(c.path, c.path == FetchPath::Tftp ? "127.0.70.17" : "127.0.0.1");
        panel.PutOnCard("A.CSV", Content(600, 13));
        RecordingHost host;
        auto transfer = panel.MakeTransfer(host);
        TRANSFER_REQUEST request = panel.Request();
        if (c.move) {
            // The file goes once it has arrived, before the delete.
            host.onProgress = [&](std::int64_t bytes, std::int64_t size) {
                // Removing the file at 600 of 600 bytes lets the copy succeed and makes the delete
                // fail. Removed any earlier, the file would already fail at the open, which is a
                // case of its own above.
                if (bytes == size) c.inject(panel, request);
            };
        } else {
            c.inject(panel, request);
        }

        // Move returns false when the delete fails, even though the status given to the host is
        // TRANSFER_OK: the status tells how the copying ended, the result covers both phases.
        EXPECT_FALSE(c.move ? transfer->MoveSelectedFiles(request) : transfer->TransferSelectedFiles(request));

        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(host.endStatus, c.status);
        // A failed delete does not take back the copy, so after Move the file stays in the local
        // folder.
        EXPECT_EQ(TreeOf(panel.Root()), c.move ? Names{"A.CSV"} : Names{});
        EXPECT_EQ(TreeOf(panel.Temporary()), Names{});
        if (c.move) {
            EXPECT_EQ(host.events.back(), "delete failed");
        }
    }
}

TEST_F(FileTransferTest, ConflictAnswersAndTheRunsMemory)
{
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV", "D.CSV"}) {
        panel.PutOnCard(name, "new");
        qortest::WriteText(panel.Root() / name, "old");
    }
    // One answer for each dialog. D has none, because the flag given at C must answer for it.
    std::deque<std::function<bool(DUPLICATE_FILE_DATA&)>> answers = {
        Answer(ACTION_OVERWRITE),                  // A
        [](DUPLICATE_FILE_DATA&) { return false; },  // B: closed without OK
        Answer(ACTION_OVERWRITE, true),            // C, and D without asking
    };
    host.dialog = [&](DUPLICATE_FILE_DATA& d) {
        auto answer = answers.front();
        answers.pop_front();
        return answer(d);
    };

    EXPECT_TRUE(transfer->TransferSelectedFiles(panel.Request()));

    ASSERT_EQ(host.dialogs.size(), 3u);
    // The host records the data as the dialog receives it, before the answer is applied. That is
    // why the action here is still Skip although A was answered with Overwrite.
    const DUPLICATE_FILE_DATA& first = host.dialogs[0];
    EXPECT_EQ(first.m_strFileName, "A.CSV");
    // The size comes from the listing as text: \"new\" has 3 bytes.
    EXPECT_EQ(first.m_strSize, "3");
    EXPECT_EQ(first.m_strFolder, panel.Root());
    EXPECT_EQ(first.m_strTarget, panel.Root() / "A.CSV");
    EXPECT_EQ(first.m_nAction, ACTION_SKIP);
    EXPECT_FALSE(first.m_bApplyToNext);
    EXPECT_EQ(host.dialogs[1].m_nAction, ACTION_OVERWRITE);  // remembered from A
    EXPECT_EQ(host.dialogs[2].m_nAction, ACTION_OVERWRITE);  // closing without OK changed nothing
    EXPECT_FALSE(host.dialogs[2].m_bApplyToNext);
    EXPECT_EQ(ReadText(panel.Root() / "A.CSV"), "new");
    EXPECT_EQ(ReadText(panel.Root() / "B.CSV"), "old");
    EXPECT_EQ(ReadText(panel.Root() / "C.CSV"), "new");
    EXPECT_EQ(ReadText(panel.Root() / "D.CSV"), "new");
    // B.CSV is missing, since its dialog was closed without OK and the file was passed over.
    EXPECT_EQ(transfer->GetCopiedNames(), (Names{"A.CSV", "C.CSV", "D.CSV"}));
    // A skipped file is never fetched.
    EXPECT_EQ(host.fetches,
              (Names{"start A.CSV 3", "arrived", "start C.CSV 3", "arrived", "start D.CSV 3", "arrived"}));

    // The next run starts afresh; Skip with the flag then passes over every conflict.
    host.dialogs.clear();
    // The same transfer object runs again, and this time all four files conflict. The dialog has
    // to open on Skip with the flag clear, so neither the Overwrite nor the flag of the first run
    // may carry over.
    host.dialog = Answer(ACTION_SKIP, true);
    EXPECT_TRUE(transfer->TransferSelectedFiles(panel.Request()));
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].m_nAction, ACTION_SKIP);
    EXPECT_FALSE(host.dialogs[0].m_bApplyToNext);
    // The list belongs to a single run, so the names of the first one must be gone.
    EXPECT_TRUE(transfer->GetCopiedNames().empty());
    EXPECT_EQ(host.endStatus, TRANSFER_OK);
}

TEST_F(FileTransferTest, RenameTakesTheDialogsCheckedNameForEveryConflict)
{
    panel.PutOnCard("LOG.TXT", "first");
    panel.PutOnCard("LOG2.TXT", "second");
    // With the CSV extension added, LOG.TXT lands on LOG.TXT.CSV and LOG2.TXT on LOG2.TXT.CSV, so
    // both conflict. The file taken.txt is there for the rename to run into.
    for (const char* name : {"LOG.TXT.CSV", "LOG2.TXT.CSV", "taken.txt"})
        qortest::WriteText(panel.Root() / name, "old");
    // Typed names, tried as the dialog's OK button would, until one passes.
    std::deque<std::string> typed = {"  ", "log.txt", "a+b.txt", "taken.txt", " new log.txt ", "second.txt"};
    std::vector<std::string> refusals;
    // The first dialog uses up five names, four refused and one accepted, and the second dialog
    // takes the sixth. Running out of names counts as closing without OK.
    host.dialog = [&](DUPLICATE_FILE_DATA& d) {
        d.m_nAction = ACTION_RENAME;
        std::string message;
        while (!typed.empty()) {
            const std::string text = typed.front();
            typed.pop_front();
            if (CheckDuplicateFileAnswer(d, text, true, message)) return true;
            refusals.push_back(message);
        }
        return false;
    };
    TRANSFER_REQUEST request = panel.Request();
    request.bAutoAddCSVExt = true;

    EXPECT_TRUE(transfer->TransferSelectedFiles(request));

    // \"log.txt\" is refused as the old name: the comparison is with LOG.TXT, the name on the card
    // without the added extension, and ignores case.
    EXPECT_EQ(refusals, (Names{"Please entry valid file name.", "Please entry new file name.",
                               "Please entry valid file name.", "File already exists.\nPlease entry new file name."}));
    // The flag was ticked at the first conflict, yet there is a second dialog, because one new
    // name cannot serve two files.
    ASSERT_EQ(host.dialogs.size(), 2u);
    EXPECT_EQ(host.dialogs[1].m_nAction, ACTION_RENAME);  // Rename asks again, with the flag ticked
    EXPECT_TRUE(host.dialogs[1].m_bApplyToNext);
    EXPECT_EQ(host.dialogs[1].m_strTarget, panel.Root() / "LOG2.TXT.CSV");
    // The new name is used as typed: no CSV extension is added to it.
    EXPECT_EQ(ReadText(panel.Root() / "new log.txt"), "first");
    EXPECT_EQ(ReadText(panel.Root() / "second.txt"), "second");
    EXPECT_EQ(ReadText(panel.Root() / "LOG.TXT.CSV"), "old");
    EXPECT_EQ(TreeOf(panel.Root()), (Names{"LOG.TXT.CSV", "LOG2.TXT.CSV", "new log.txt", "second.txt", "taken.txt"}));
}

TEST_F(FileTransferTest, ARenameThatIsNotAPlainNameFailsTheCopy)
{
    panel.PutOnCard("A.CSV", "new");
    qortest::WriteText(panel.Root() / "A.CSV", "old");
    // This answer goes round the checks of the dialog's OK button, so the refusal has to come from
    // the transfer itself.
    host.dialog = Answer(ACTION_RENAME, false, "../escaped.csv");

    EXPECT_FALSE(transfer->TransferSelectedFiles(panel.Request()));

    EXPECT_EQ(host.endStatus, TRANSFER_FAILED);
    EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{tt::CopyFailedText("A.CSV"), MessageIcon::Error}}));
    // The place where the name would lead if it were simply joined to the root folder.
    EXPECT_FALSE(fs::exists(panel.Root().parent_path() / "escaped.csv"));
    EXPECT_EQ(TreeOf(panel.Root()), Names{"A.CSV"});
}

TEST_F(FileTransferTest, RemoteNamesThatAreNotPlainFileNamesAreRefused)
{
    // Covers the two dot names, the empty name, both kinds of slash, a drive prefix and two
    // control characters. Each could lead out of the target folder or is no usable file name.
    const std::string names[] = {"..", ".", "", "../up.csv", "sub/a.csv", "sub\\a.csv", "c:a.csv",
                                 std::string("a\nb.csv"), std::string("a\x7f.csv")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RecordingHost quiet;
        // A host and a transfer for each name, so messages of one name cannot be counted for the
        // next.
        CFileTransfer run(quiet);
        TRANSFER_REQUEST request = panel.Request();
        request.listing.RemoveAll();
        request.listing.Add({name, "10", {}});
        request.selected = {0};
        // With folder creation on, a name handled too late could leave new folders behind; the
        // tree check at the end would show them.
        request.bAutoCreateLocalFolder = true;
        const unsigned before = panel.Server().GetRequestCount();

        EXPECT_FALSE(run.TransferSelectedFiles(request));

        EXPECT_EQ(quiet.endStatus, TRANSFER_FAILED);
        EXPECT_EQ(quiet.messages, (std::vector<ShownMessage>{{tt::CopyFailedText(name), MessageIcon::Error}}));
        EXPECT_EQ(panel.Server().GetRequestCount(), before);  // the panel was not asked for it
        // Looks at the parent of the root folder as well, since that is where \"..\" and
        // \"../up.csv\" would lead.
        EXPECT_EQ(TreeOf(panel.Root().parent_path()), (Names{"card", "root", "tmp"}));
    }
}

TEST_F(FileTransferTest, RootFolderQuestionNoStopsTheRunAndYesCopiesIntoTheRoot)
{
    panel.PutOnCard("00101L00.CSV", "a");
    panel.PutOnCard("90315A07.CSV", "b");
    panel.PutOnCard("LOG.TXT", "c");
    TRANSFER_REQUEST request = panel.Request();
    // Makes the run build folders from the file name. 90315A07 splits into 9, 03, 15, A and 07,
    // giving Year 2019, Month 03, Day 15, Line A and Batch 07. LOG.TXT does not fit this pattern,
    // so the run has to ask.
    request.bAutoCreateLocalFolder = true;
    const std::string question =
        tt::RootFolderQuestion("Unable to recognise file name format for 'LOG.TXT'.", "LOG.TXT", panel.Root());
    // Compares the helper's result with the text written out, so that the check on host.questions
    // below does not rest on the helper alone.
    EXPECT_EQ(question, "Unable to recognise file name format for 'LOG.TXT'.\nDo you want to copy remote file ( "
                        "LOG.TXT ) to Root Folder ( " + panel.Root().string() + " )?");
    host.answers = {false};

    EXPECT_FALSE(transfer->MoveSelectedFiles(request));

    EXPECT_EQ(host.questions, Names{question});
    // Answering No gives no error for the file itself; the one message is Move's own.
    EXPECT_EQ(host.messages, (std::vector<ShownMessage>{{std::string(tt::kMoveCopyFailed), MessageIcon::Error}}));
    EXPECT_EQ(host.endStatus, TRANSFER_CANCELLED);
    // The two recognised files were already copied when the run stopped, but Move still deletes
    // none of the three.
    EXPECT_TRUE(panel.OnCard("00101L00.CSV") && panel.OnCard("90315A07.CSV") && panel.OnCard("LOG.TXT"));
    EXPECT_EQ(ReadText(panel.Root() / "Year 2010/Month 01/Day 01/Line L/Batch 00/00101L00.CSV"), "a");
    EXPECT_EQ(ReadText(panel.Root() / "Year 2019/Month 03/Day 15/Line A/Batch 07/90315A07.CSV"), "b");
    EXPECT_FALSE(fs::exists(panel.Root() / "LOG.TXT"));
    EXPECT_EQ(host.shownFiles, (std::vector<fs::path>{panel.Root() / "Year 2010/Month 01/Day 01/Line L/Batch 00/00101L00.CSV",
                                                      panel.Root() / "Year 2019/Month 03/Day 15/Line A/Batch 07/90315A07.CSV"}));

    host.answers = {true};
    // The two dated files are now in place from the first run, so they conflict and are skipped.
    // LOG.TXT is the one file still to be written.
    host.dialog = Answer(ACTION_SKIP, true);
    EXPECT_TRUE(transfer->TransferSelectedFiles(request));
    EXPECT_EQ(ReadText(panel.Root() / "LOG.TXT"), "c");
    EXPECT_EQ(host.endStatus, TRANSFER_OK);
    // Skipped files were not written.
    EXPECT_EQ(host.shownFiles, std::vector<fs::path>{panel.Root() / "LOG.TXT"});
}

TEST_F(FileTransferTest, CsvExtensionIsAddedToEveryOtherName)
{
    // Each file contains its own name, which shows later which remote file a local one came from.
    for (const char* name : {"DATA01.CSV", "data02.csv", "LOG.TXT", ".csv"}) panel.PutOnCard(name, name);
    TRANSFER_REQUEST request = panel.Request();
    ASSERT_EQ(request.selected.size(), 4u);
    request.bAutoAddCSVExt = true;

    EXPECT_TRUE(transfer->TransferSelectedFiles(request));

    // The ending is compared without regard to case, so data02.csv keeps its name. A name that is
    // nothing but \".csv\" counts as having no extension and becomes .csv.CSV.
    EXPECT_EQ(TreeOf(panel.Root()), (Names{".csv.CSV", "DATA01.CSV", "LOG.TXT.CSV", "data02.csv"}));
    EXPECT_EQ(ReadText(panel.Root() / "LOG.TXT.CSV"), "LOG.TXT");
}

// LOG1 with the CSV extension added is where LOG1.CSV lands too: the second file of a run never
// replaces the first, whatever the conflict answer, and Move deletes both only as both are kept.
TEST_F(FileTransferTest, TwoFilesOfOneRunOnOneLocalNameEachKeepACopy)
{
    panel.PutOnCard("LOG1", "the first");
    panel.PutOnCard("LOG1.CSV", "the second");
    // The order matters: LOG1 is copied first and takes LOG1.CSV, so the file that really has that
    // name is the one that must give way.
    TRANSFER_REQUEST request = panel.Request({"LOG1", "LOG1.CSV"});
    ASSERT_EQ(request.selected.size(), 2u);
    request.bAutoAddCSVExt = true;
    // Overwrite for all conflicts is the answer that would destroy the first copy if the run
    // treated its own file as an ordinary conflict.
    host.dialog = Answer(ACTION_OVERWRITE, true);

    EXPECT_TRUE(transfer->MoveSelectedFiles(request));

    // The number goes before the extension, so the second copy is still a CSV file.
    EXPECT_EQ(TreeOf(panel.Root()), (Names{"LOG1 (2).CSV", "LOG1.CSV"}));
    EXPECT_EQ(ReadText(panel.Root() / "LOG1.CSV"), "the first");
    EXPECT_EQ(ReadText(panel.Root() / "LOG1 (2).CSV"), "the second");
    // A clash inside one run is settled without asking; the dialog is for files that were there
    // before.
    EXPECT_TRUE(host.dialogs.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    // The user has to be told, because the file is not under the name they would look for.
    EXPECT_EQ(host.messages[0].text, "LOG1.CSV would be copied to " + (panel.Root() / "LOG1.CSV").string() +
                                         ", where another file of this transfer was copied; it was copied to " +
                                         (panel.Root() / "LOG1 (2).CSV").string() + " instead.");
    EXPECT_FALSE(panel.OnCard("LOG1"));
    EXPECT_FALSE(panel.OnCard("LOG1.CSV"));
}

TEST_F(FileTransferTest, OnlyFoldersAndEmptyFilesCompleteWithNothingCopiedOrDeleted)
{
    fs::create_directory(panel.Card() / "SUB");
    panel.PutOnCard("EMPTY.CSV", "");

    EXPECT_TRUE(transfer->MoveSelectedFiles(panel.Request()));

    EXPECT_EQ(host.endStatus, TRANSFER_OK);
    // The single step is the one reported at the end of a run; the steps between files need a file
    // to be fetched.
    EXPECT_EQ(host.steps, 1);
    // The delete phase still runs and succeeds, with nothing on its list.
    EXPECT_EQ(host.events.back(), "delete ok");
    EXPECT_TRUE(panel.OnCard("SUB") && panel.OnCard("EMPTY.CSV"));
    EXPECT_EQ(TreeOf(panel.Root()), Names{});
    // Nothing written, nothing to show.
    EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(), [](const std::string& e) { return e.starts_with("show"); }), 0);
}

TEST_F(FileTransferTest, ReadsTheWholeFileWhenTheListingSizeIsOlder)
{
    panel.PutOnCard("GROWN.CSV", Content(5000, 9));
    TRANSFER_REQUEST request = panel.Request();
    request.listing.RemoveAll();
    // The listing says 100 bytes while the card holds 5000, as happens when a log grows after it
    // was listed. This much growth is within what MostBytesFor allows, so the copy goes through.
    request.listing.Add({"GROWN.CSV", "100", {}});

    EXPECT_TRUE(transfer->TransferSelectedFiles(request));

    EXPECT_EQ(ReadText(panel.Root() / "GROWN.CSV"), Content(5000, 9));
    ASSERT_FALSE(host.progress.empty());
    // The second number remains the listed size, so the bytes received can exceed it.
    EXPECT_EQ(host.progress.back(), std::make_pair(std::int64_t{5000}, std::int64_t{100}));
    // Taken literally, 5000 of 100 bytes would be 5000 percent, so TransferPercent has to stop at
    // 100.
    for (const auto& [bytes, size] : host.progress) EXPECT_LE(TransferPercent(bytes, size), 100);
}

}  // namespace
