#pragma once
// A transfer run against the emulated panel in-process: a card folder served over our
// framing and, for the TFTP path, by the panel's TFTP server on port 69 of the same loopback
// address; a host that records what the window would show and answers as the test scripts.

#include "card/CardFileAccess.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "sim/tftp/TftpServer.h"
#include "tests/support/CardSim.h"
#include "tests/support/SilenceAwareLink.h"
#include "tests/support/SilenceAwareSockets.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferProgress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qortest {

enum class FetchPath { CardReads, Tftp };

inline void PrintTo(FetchPath path, std::ostream* os)
{
    *os << (path == FetchPath::CardReads ? "card reads" : "TFTP");
}

inline std::string FetchPathName(const ::testing::TestParamInfo<FetchPath>& info)
{
    return info.param == FetchPath::CardReads ? "CardReads" : "Tftp";
}

struct ShownMessage {
    std::string text;
    MessageIcon icon;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

inline void PrintTo(const ShownMessage& m, std::ostream* os)
{
    *os << "{" << static_cast<int>(m.icon) << ", \"" << m.text << "\"}";
}

class RecordingHost final : public ITransferHost {
public:
    void SetTransferMode(bool bBegin, int nSelected, int nTransferStatus) override
    {
        events.push_back(std::string(bBegin ? "mode on " : "mode off ") + std::to_string(nSelected));
        if (!bBegin) endStatus = nTransferStatus;
    }
    void SetFilesText(const std::string& text) override { events.push_back("1051 " + text); }
    void StepOverallBar() override
    {
        events.push_back("step");
        ++steps;
    }
    void SetCurrentFileText(const std::string& text) override
    {
        events.push_back("1052 " + text);
        currentFile = text;
    }
    void ShowTransferProgress(std::int64_t bytes, std::int64_t size) override
    {
        progress.emplace_back(bytes, size);
        if (onProgress) onProgress(bytes, size);
    }
    void FileFetchStarted(std::string_view name, std::int64_t size) override
    {
        fetches.push_back("start " + std::string(name) + " " + std::to_string(size));
    }
    void FileFetchEnded(bool bArrived) override { fetches.push_back(bArrived ? "arrived" : "not arrived"); }
    void SelectLocalFolder(const std::filesystem::path& folder) override
    {
        events.push_back("select " + folder.string());
    }
    void ShowLocalFiles(const std::vector<std::filesystem::path>& files) override
    {
        events.push_back("show " + std::to_string(files.size()));
        shownFiles = files;
    }
    void BeginRemoteDelete() override { events.push_back("delete on"); }
    void EndRemoteDelete(bool bDeleted) override { events.push_back(bDeleted ? "delete ok" : "delete failed"); }
    bool AskYesNo(const std::string& question) override
    {
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override { messages.push_back({text, icon}); }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) override
    {
        dialogs.push_back(data);
        if (!dialog) {
            ADD_FAILURE() << "unexpected duplicate-file dialog for " << data.m_strTarget;
            return false;
        }
        return dialog(data);
    }

    std::vector<std::string> events;
    std::vector<std::string> fetches;  // the fetches begun and how they ended
    std::vector<std::filesystem::path> shownFiles;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<ShownMessage> messages;
    std::vector<std::string> questions;
    std::vector<DUPLICATE_FILE_DATA> dialogs;
    std::deque<bool> answers;
    std::function<bool(DUPLICATE_FILE_DATA&)> dialog;
    std::function<void(std::int64_t, std::int64_t)> onProgress;
    std::string currentFile;
    int endStatus = -1;
    int steps = 0;
};

// The dialog closed with OK and an action; `flag` is the "apply to next" box.
inline std::function<bool(DUPLICATE_FILE_DATA&)> Answer(int action, bool flag = false, std::string newName = {})
{
    return [=](DUPLICATE_FILE_DATA& d) {
        d.m_nAction = action;
        d.m_bApplyToNext = flag;
        if (action == ACTION_RENAME) d.m_strFileName = newName;
        return true;
    };
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::filesystem::path& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Recognisable content of a given size.
inline std::string Content(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 7;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Everything in a folder tree, as paths relative to it, sorted.
inline std::vector<std::string> TreeOf(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class TransferFixture {
public:
    // The card path uses a panel with file access commands (type 186, file commands); the
    // TFTP path one without them (type 162, file packets), whose files come by TFTP from
    // port 69 of `address`. No two tests may share an address.
    explicit TransferFixture(FetchPath path, std::string address = "127.0.0.1", qorsim::CardFaults cardFaults = {})
        : m_address(std::move(address))
    {
        namespace fs = std::filesystem;
        fs::create_directories(Card());
        fs::create_directories(Root());
        fs::create_directories(Temporary());
        // The run's temporary files go to a folder of the test's own, so it can see them removed.
        if (const char* old = std::getenv("TMPDIR")) m_oldTmpDir = old;
        ::setenv("TMPDIR", Temporary().c_str(), 1);

        qorsim::PanelIdentity identity;
        if (path == FetchPath::Tftp) identity.type = 162;
        m_cardFolder = std::make_unique<qorsim::CardFolder>(Card());
        m_server =
            std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_cardFolder, identity, cardFaults));
        std::string error;
        if (!m_server->Start(m_address, 0, error)) throw std::runtime_error(error);
        if (path == FetchPath::Tftp) {
            m_tftp = std::make_unique<qorsim::TftpServer>(Card());
            if (!m_tftp->Start(m_address, 69, error)) throw std::runtime_error(error);
        }
        // Identify the panel as connecting does, so that the capability queries answer for it.
        CCommInterface comm(m_address, m_server->GetPort());
        if (!comm.CheckDeviceType()) throw std::runtime_error("the emulated panel was not accepted");
    }
    ~TransferFixture()
    {
        if (m_tftp) m_tftp->Stop();
        m_server->Stop();
        if (m_oldTmpDir)
            ::setenv("TMPDIR", m_oldTmpDir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TransferFixture(const TransferFixture&) = delete;
    TransferFixture& operator=(const TransferFixture&) = delete;

    std::filesystem::path Card() const { return m_folder.Path() / "card"; }
    std::filesystem::path Root() const { return m_folder.Path() / "root"; }
    std::filesystem::path Temporary() const { return m_folder.Path() / "tmp"; }
    void PutOnCard(const std::string& name, std::string_view content) const { WriteText(Card() / name, content); }
    bool OnCard(const std::string& name) const { return std::filesystem::exists(Card() / name); }
    dorrel::PanelServer& Server() { return *m_server; }
    qorsim::TftpServer* Tftp() { return m_tftp.get(); }

    // The card listed as the window lists it, with the named entries selected in list order.
    TRANSFER_REQUEST Request(const std::vector<std::string>& names = {}) const
    {
        TRANSFER_REQUEST request;
        request.strIpText = m_address;
        request.nPort = m_server->GetPort();
        request.rootFolder = Root();
        CCommInterface comm(m_address, m_server->GetPort());
        CCardFileAccess card(&comm);
        const bool listed = UsesFileCommands() ? card.ListFiles(request.listing, "*.*")
                                               : card.ListFilesByPacket(request.listing, "*.*");
        EXPECT_TRUE(listed) << comm.GetErrorText() << "\n" << card.GetErrorText();
        for (int i = 0; i < request.listing.GetCount(); ++i) {
            const std::string name = request.listing.GetAt(i).m_strName;
            if (names.empty() || std::find(names.begin(), names.end(), name) != names.end())
                request.selected.push_back(i);
        }
        return request;
    }

    // A run with the program's waits, except those that follow DeclareSilence().
    std::unique_ptr<CFileTransfer> MakeTransfer(RecordingHost& host)
    {
        auto transfer = std::make_unique<CFileTransfer>(
            host,
            [this](const std::string& ip, std::int32_t port) {
                return std::make_unique<CCommInterface>(ip, port, SilenceAwareTransport(m_silence));
            },
            m_sockets);
        return transfer;
    }
    // The panel and its TFTP server answer nothing more: every wait from now on ends at once.
    void DeclareSilence() { m_silence.FromNowOn(); }

private:
    std::string m_address;
    TempFolder m_folder;
    std::optional<std::string> m_oldTmpDir;
    std::unique_ptr<qorsim::CardFolder> m_cardFolder;
    std::unique_ptr<dorrel::PanelServer> m_server;
    std::unique_ptr<qorsim::TftpServer> m_tftp;
    Silence m_silence;
    SilenceAwareSockets m_sockets{m_silence};
};

}  // namespace qortest
