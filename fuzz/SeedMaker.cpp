// Writes the seed inputs of every fuzz target into a folder, one subfolder per target, the
// same every time: frames from our own encoder, card and identity replies recorded from the
// emulated panel serving a small card of demonstration logs, TFTP datagrams of a log, panel
// list lines and a settings file as the program writes them, and demonstration file names.
//
//     qor-fuzz-seeds FOLDER

#include "fuzz/FuzzPrompts.h"
#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/ui/WxSettingsStore.h"
#include "dorrel/Frame.h"
#include "fuzz/CardDriver.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSockets.h"
#include "fuzz/FuzzTempDir.h"
#include "link/DeviceInfo.h"
#include "panels/NameIpRec.h"
#include "dialog/PromptService.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "sim/DemoCard.h"
#include "tftp/TftpPacket.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes seeds as files under one folder, a subfolder for each target, and counts them. A seed
// added again under the same target and name replaces the first file but still raises the count.
class Seeds {
public:
    explicit Seeds(fs::path folder) : m_folder(std::move(folder)) {}

    void Add(const std::string& target, const std::string& name, const Bytes& bytes)
    {
        const fs::path dir = m_folder / target;
        fs::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in error too, so this one test covers opening and
        // writing. A partial set of seeds is not accepted: the program ends with status 1.
        if (!out) {
            std::fprintf(stderr, "qor-fuzz-seeds: cannot write %s\n", (dir / name).c_str());
            std::exit(1);
        }
        ++m_count;
    }
    void Add(const std::string& target, const std::string& name, std::string_view text)
    {
        Add(target, name, Bytes(text.begin(), text.end()));
    }
    int Count() const { return m_count; }

private:
    fs::path m_folder;
    int m_count = 0;
};

Bytes Frame(std::uint8_t number, std::uint8_t code, std::uint8_t status, const Bytes& payload)
{
    Bytes out;
    dorrel::EncodeFrame({number, code, status}, payload, out);
    return out;
}

// Joins byte runs in order. A braced number is a one-byte part, not a length: Cat({{3}, frame})
// gives the byte 3 and then the frame.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A small card: demonstration logs cut short, the file the card operations name, an empty
// file and a folder, all dated from the logs themselves.
void WriteCard(const fs::path& card)
{
    fs::create_directories(card / "SUB");
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary and closes with the statement, so the dates set at the end are
        // not overwritten by a late flush.
        std::ofstream(card / name, std::ios::binary) << text;
    };
    for (qorsim::DemoLog log : qorsim::DemoLogs()) {
        log.records = std::min<std::uint32_t>(log.records, 12);
        write(log.name, qorsim::DemoLogText(log));
    }
    qorsim::DemoLog first = qorsim::DemoLogs().front();
    first.name = "LOG1.CSV";
    first.records = 40;
    write(first.name, qorsim::DemoLogText(first));
    write("A.CSV", "date,time,Level\n");
    write("B.CSV", "date,time,Level\n");
    write("EMPTY.CSV", "");
    // One fixed moment, 28 February 2021 at 13:45 UTC, keeps the dates in recorded listings the
    // same on every run.
    const auto stamp = std::chrono::file_clock::from_sys(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::sys_days{std::chrono::year{2021} / 2 / 28} + std::chrono::hours{13} + std::chrono::minutes{45}));
    // Comes after the writes, since writing would set the time anew. The folder SUB is dated as
    // well.
    for (const auto& entry : fs::directory_iterator(card)) fs::last_write_time(entry.path(), stamp);
}

// The script of one card operation answered by the emulated panel: its byte, then the answers.
Bytes RecordCardOperation(qorsim::CardFolder& card, const qorsim::PanelIdentity& identity,
                          std::initializer_list<qorfuzz::CardOperation> operations)
{
    // The device information is shared by the whole process, so what an earlier recording left
    // there is wiped first.
    GetDeviceInfo().bytes.fill(0);
    qorsim::CardSession session(card, identity, {});
    Bytes script;
    Bytes delivered;
    qorfuzz::StepClock clock;
    // The link keeps references to the session, the script and the delivered bytes, so the channel
    // is declared after them and is destroyed first.
    const auto comm = qorfuzz::MakeChannel(
        std::make_unique<qorfuzz::RecordingLink>(
            [&session](std::uint8_t code, std::span<const std::uint8_t> data) { return session.Handle(code, data); },
            script, delivered),
        clock);
    for (const qorfuzz::CardOperation op : operations) {
        // Pushed before the run because the link appends the answers to the same script while the
        // operation runs. Listing then reading gives the byte 1, the listing's records, the byte 3
        // and the reading's records.
        script.push_back(static_cast<std::uint8_t>(op));
        qorfuzz::RunCardOperation(op, *comm, delivered);
    }
    return script;
}

void CardSeeds(Seeds& seeds, const fs::path& card)
{
    using Op = qorfuzz::CardOperation;
    // The recordings below work on the same files, so a change made by one operation is seen by
    // those after it.
    qorsim::CardFolder folder(card);
    const qorsim::PanelIdentity commands;  // file commands and file access
    const qorsim::PanelIdentity packets{162, 'k', 20, 200};
    seeds.Add("card", "connect-commands", RecordCardOperation(folder, commands, {Op::Connect}));
    seeds.Add("card", "connect-packets", RecordCardOperation(folder, packets, {Op::Connect}));
    seeds.Add("card", "list-commands", RecordCardOperation(folder, commands, {Op::ListByCommands}));
    seeds.Add("card", "list-packets", RecordCardOperation(folder, packets, {Op::ListByPackets}));
    seeds.Add("card", "read-file", RecordCardOperation(folder, commands, {Op::ReadFile}));
    seeds.Add("card", "list-then-read",
              RecordCardOperation(folder, commands, {Op::ListByCommands, Op::ReadFile, Op::ListByPackets}));
    // The operations that change the card run last. After the rename the packet rename and
    // delete of the same file are refused, which gives their failure replies.
    seeds.Add("card", "rename-backup", RecordCardOperation(folder, commands, {Op::RenameAndBackup}));
    seeds.Add("card", "packet-rename-missing", RecordCardOperation(folder, packets, {Op::RenameByPacket}));
    seeds.Add("card", "packet-delete-missing", RecordCardOperation(folder, packets, {Op::DeleteByPacket}));
    // The renames above leave A.CSV and B.CSV alone, so both are still there to delete.
    seeds.Add("card", "command-delete", RecordCardOperation(folder, commands, {Op::DeleteByCommands}));
}

void IdentitySeeds(Seeds& seeds, const fs::path& card)
{
    qorsim::CardFolder folder(card);
    struct Panel {
        const char* name;
        std::uint8_t type;
        char letter;
        std::uint8_t number;
        std::uint32_t build;
    };
    for (const Panel& p : {Panel{"commands", 186, 'k', 20, 200}, Panel{"packets", 162, 'k', 20, 200},
                           Panel{"old-firmware", 177, 'i', 11, 40}, Panel{"unknown", 7, 'a', 1, 0}}) {
        qorsim::CardSession session(folder, {p.type, p.letter, p.number, p.build}, {});
        const Bytes payload = session.Handle(qorsim::CardSession::kIdentityMessage, {}).payload;
        // Builds the record by hand in the form the scripted link reads: kind, length, payload.
        // The length is one byte, so the payload may have at most 255 bytes.
        Bytes record{static_cast<std::uint8_t>(qorfuzz::ReplyKind::Payload), static_cast<std::uint8_t>(payload.size())};
        record.insert(record.end(), payload.begin(), payload.end());
        // The two seeds carry the same reply and differ in their first byte alone, 0 for read and
        // 1 for check.
        seeds.Add("identity", std::string("read-") + p.name, Cat({{0}, record}));
        seeds.Add("identity", std::string("check-") + p.name, Cat({{1}, record}));
    }
}

void FrameSeeds(Seeds& seeds, const fs::path& card)
{
    qorsim::CardFolder folder(card);
    qorsim::CardSession session(folder, {}, {});
    const Bytes identity = session.Handle(qorsim::CardSession::kIdentityMessage, {}).payload;
    const Bytes listBegin{6, '*', '.', '*', 0};
    // The session remembers this listing request, so it must come before the next command, which
    // fetches an entry from it.
    session.Handle(qorsim::CardSession::kFileCommandMessage, listBegin);
    const Bytes entry = session.Handle(qorsim::CardSession::kFileCommandMessage, Bytes{7}).payload;

    // The first byte cuts the program's reply stream into pieces; a reply to request 1,
    // message 143, is what the exchange waits for.
    seeds.Add("frame", "reply-entry", Cat({{0}, Frame(1, 143, 0, entry)}));
    seeds.Add("frame", "reply-in-pieces", Cat({{3}, Frame(1, 143, 0, entry), Frame(2, 143, 0, entry)}));
    seeds.Add("frame", "reply-error-status", Cat({{0}, Frame(1, 143, 24, {})}));
    // The last request appears twice under number 3, as a resend would.
    seeds.Add("frame", "requests",
              Cat({{0}, Frame(1, 18, 0, {}), Frame(2, 143, 0, listBegin), Frame(3, 143, 0, {7}), Frame(3, 143, 0, {7})}));
    seeds.Add("frame", "identity-reply", Cat({{0}, Frame(1, 18, 0, identity)}));
    seeds.Add("frame", "longest", Cat({{0}, Frame(9, 128, 0, Bytes(dorrel::kMaxFramePayload, 0x5A))}));
    // A reply followed by a frame no request asked for: numbered as the next request (a made-up
    // answer), or the same reply again.
    seeds.Add("frame", "forged-next-answer", Cat({{0}, Frame(1, 143, 0, entry), Frame(2, 143, 0, {0, 'x'})}));
    seeds.Add("frame", "forged-next-answer-apart", Cat({{5}, Frame(1, 143, 0, entry), Frame(2, 143, 0, {0, 'x'})}));
    seeds.Add("frame", "answer-twice", Cat({{0}, Frame(1, 143, 0, entry), Frame(1, 143, 0, entry)}));
}

// A copy by card reads: the size the open reports, a flag byte, then the reads of a log in
// pieces of `piece` bytes.
Bytes CopyScript(const std::string& file, std::size_t piece, bool refuseOpen)
{
    // The size is stored low byte first in two bytes, so a file has to stay below 65536 bytes for
    // it to be true.
    Bytes script{static_cast<std::uint8_t>(file.size() & 0xFF), static_cast<std::uint8_t>(file.size() >> 8),
                 static_cast<std::uint8_t>(refuseOpen ? 1 : 0)};
    // Each read is a 0, a length byte and the data: 300 bytes in pieces of 254 give 0, 254 and the
    // first part, then 0, 46 and the rest. A piece has to lie between 1 and 255, because 0 would
    // not advance and more would not fit the length byte.
    for (std::size_t at = 0; at < file.size(); at += piece) {
        const std::size_t n = std::min(piece, file.size() - at);
        script.push_back(0);
        script.push_back(static_cast<std::uint8_t>(n));
        script.insert(script.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                      file.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return script;
}

void TransferSeeds(Seeds& seeds)
{
    qorsim::DemoLog log = qorsim::DemoLogs().front();
    log.records = 20;
    const std::string file = qorsim::DemoLogText(log);
    seeds.Add("transfer", "copy", CopyScript(file, 254, false));
    seeds.Add("transfer", "copy-short-reads", CopyScript(file, 100, false));
    seeds.Add("transfer", "open-refused", CopyScript(file, 254, true));
    Bytes early = CopyScript(file, 254, false);
    // Keeps the three opening bytes and the first whole read, two bytes of record head and 254 of
    // data. The size in front still tells the full length.
    early.resize(3 + 2 + 254);
    early.push_back(1);  // the panel ends the file early
    seeds.Add("transfer", "ends-early", early);
    // The open reports ten bytes fewer than the reads bring.
    Bytes longer = CopyScript(file, 254, false);
    // A file of 1000 bytes is reported as 990, stored as 0xDE, 0x03; the reads stay as they were.
    const auto reported = static_cast<std::uint16_t>(file.size() - 10);
    longer[0] = static_cast<std::uint8_t>(reported & 0xFF);
    longer[1] = static_cast<std::uint8_t>(reported >> 8);
    seeds.Add("transfer", "reads-past-the-size", longer);
}

// High byte first, as TFTP orders its words; the sizes in CopyScript go the other way.
Bytes Word(std::uint16_t w)
{
    return {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)};
}

Bytes Datagram(const CTFTPPacket& packet)
{
    const auto d = packet.GetDatagram();
    return {d.begin(), d.end()};
}

void TftpSeeds(Seeds& seeds)
{
    qorsim::DemoLog log = qorsim::DemoLogs().front();
    log.records = 30;
    const std::string text = qorsim::DemoLogText(log);
    const Bytes file(text.begin(), text.end());

    CTFTPPacket packet;
    // The two spans need a log longer than one block by at least 100 bytes; span does not promise
    // to check this.
    packet.MakeData(1, std::span(file).first(CTFTPPacket::kBlockSize));
    seeds.Add("tftp_packet", "data-full", Cat({{40}, Datagram(packet)}));
    packet.MakeData(2, std::span(file).subspan(CTFTPPacket::kBlockSize, 100));
    seeds.Add("tftp_packet", "data-last", Cat({{40}, Datagram(packet)}));
    packet.MakeAck(7);
    seeds.Add("tftp_packet", "ack", Cat({{0}, Datagram(packet)}));
    packet.MakeError(1, "File not found");
    seeds.Add("tftp_packet", "error", Cat({{2}, Datagram(packet)}));
    packet.MakeRequest(TFTP_RRQ, "90315A07.CSV");
    seeds.Add("tftp_packet", "request", Cat({{63}, Datagram(packet)}));

    // A fetch: the file's blocks from the server's port, in order.
    using Event = qorfuzz::SocketEvent;
    Bytes fetch{0};
    // A block shorter than kBlockSize ends a TFTP transfer, so the test comes after the block is
    // added. A file of exactly two blocks therefore gets a third one of length 0.
    for (std::size_t at = 0, block = 1;; at += CTFTPPacket::kBlockSize, ++block) {
        const std::size_t n = std::min<std::size_t>(CTFTPPacket::kBlockSize, file.size() - at);
        fetch.push_back(static_cast<std::uint8_t>(Event::Data));
        fetch.insert(fetch.end(), {static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block & 0xFF),
                                   static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)});
        fetch.insert(fetch.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (n < CTFTPPacket::kBlockSize) break;
    }
    seeds.Add("tftp_client", "fetch", fetch);
    const std::string message = "File not found";
    Bytes refused{0, static_cast<std::uint8_t>(Event::Error), 0, 1, static_cast<std::uint8_t>(message.size())};
    refused.insert(refused.end(), message.begin(), message.end());
    seeds.Add("tftp_client", "fetch-refused", refused);
    // Block 1 arrives, a wait times out, block 1 arrives again as if its acknowledgement was lost,
    // and an empty block 2 ends the file.
    seeds.Add("tftp_client", "fetch-lost-ack",
              Cat({{0, static_cast<std::uint8_t>(Event::FullData)}, Word(1), {'a', static_cast<std::uint8_t>(Event::TimedOut),
                   static_cast<std::uint8_t>(Event::FullData)}, Word(1), {'a', static_cast<std::uint8_t>(Event::Data)},
                   Word(2), {0, 0}}));
    Bytes put{1};
    // In TFTP block 0 acknowledges the write request itself, so the count starts there; 1 to 3
    // acknowledge data.
    for (std::uint16_t block = 0; block <= 3; ++block)
        put.insert(put.end(), {static_cast<std::uint8_t>(Event::Ack), 0, static_cast<std::uint8_t>(block)});
    seeds.Add("tftp_client", "put", put);
}

void PanelListSeeds(Seeds& seeds)
{
    std::ostringstream lines;
    CNameIpRec("Emulated panel", {127, 0, 0, 1}, 10001).WriteLine(lines);
    CNameIpRec("Press 4", {192, 168, 1, 20}, 10001).WriteLine(lines);
    // The literal is split because a hex escape takes every hex digit that follows, and the d
    // would join it.
    CNameIpRec("Presse S\xFC" "d", {10, 0, 0, 7}, 502).WriteLine(lines);
    seeds.Add("panel_list", "as-saved", lines.str());
    // Mixes line ends and odd fields: a bare line feed, a bar before CR LF, an address of five
    // parts, a port that is no number and a last line without an end.
    seeds.Add("panel_list", "other-line-ends", std::string_view("Plant|10.0.0.1|502\nLine 2|10.0.0.2|10001|\r\n"
                                                                "Odd|1.2.3.4.5|x|\r|more"));
}

void AutoFolderSeeds(Seeds& seeds)
{
    for (const qorsim::DemoLog& log : qorsim::DemoLogs()) seeds.Add("auto_folder", log.name, log.name);
    seeds.Add("auto_folder", "no-extension", std::string_view("90315A07"));
}

void SettingsSeeds(Seeds& seeds, const fs::path& scratch)
{
    const fs::path file = scratch / "Software.ini";
    {
        // The inner block ends the lives of the store and the shell, so the file is read back
        // after their destructors have run.
        CWxSettingsStore store(file);
        qorfuzz::NoPrompts prompts;
        const CProgramLoader loader(2, scratch / "version.txt");
        CAppShell shell(loader, store, prompts, scratch / "documents");
        shell.PathToSystemFolder = "/home/engineer/Logs";
        shell.AutoCreateLocalFolder = true;
        const CNameIpRec panel("Press 4", {192, 168, 1, 20}, 10001);
        shell.SaveSettings(&panel);
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    seeds.Add("settings", "as-saved", text);
}

}  // namespace

// A short log of each kind on the demonstration card, behind the reader's choices: the read
// size, the mode, an index, a count and the filter's bytes.
void DataLogSeeds(Seeds& seeds)
{
    int n = 0;
    for (qorsim::DemoLog log : qorsim::DemoLogs()) {
        log.records = 12;
        const std::string text = qorsim::DemoLogText(log);
        const auto mode = static_cast<std::uint8_t>(n % 4);
        // Logs at even places get a read size of 254 and the others 37, so modes 0 and 2 go with
        // 254 and modes 1 and 3 with 37.
        Bytes choice{static_cast<std::uint8_t>(n % 2 == 0 ? 254 : 37), mode, 5, 0, 4};
        const Bytes filter{1, 4, 1, 0, 2, 10, 20, 0, 1, 0, 1, 0, 1, 1, 5, 0, 3};
        // Five choice bytes and 17 filter bytes come first, so the log's text starts at offset 22;
        // a change in either length moves it.
        choice.insert(choice.end(), filter.begin(), filter.end());
        choice.insert(choice.end(), text.begin(), text.end());
        seeds.Add("datalog", log.name, choice);
        ++n;
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor-fuzz-seeds FOLDER\n");
        return 2;
    }
    // Card dates are local times: the same seeds in every time zone.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the zone just set, before any card date is formed.
    tzset();
    wxInitializer wx;
    const fs::path out = argv[1];
    std::error_code ec;
    // Whatever the named folder held is deleted, so seeds of an earlier run do not linger. A
    // folder that does not exist is no error.
    fs::remove_all(out, ec);
    Seeds seeds(out);

    const fs::path card = qorfuzz::FuzzTempDir() / "card";
    WriteCard(card);
    FrameSeeds(seeds, card);
    IdentitySeeds(seeds, card);
    TftpSeeds(seeds);
    PanelListSeeds(seeds);
    AutoFolderSeeds(seeds);
    SettingsSeeds(seeds, qorfuzz::FuzzTempDir());
    // Stays after the other users of the card, because its last operations rename and delete files
    // there.
    CardSeeds(seeds, card);
    TransferSeeds(seeds);
    DataLogSeeds(seeds);
    std::printf("%d seeds in %s\n", seeds.Count(), out.c_str());
    return 0;
}
