#pragma once
// What a transfer run asks of the window that runs it (or of qorfm): the progress texts and
// bars, questions, message boxes, the duplicate-file dialog and the local folder tree. The
// run calls these on its own thread, in the order the user sees them.

#include "transfer/DuplicateFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The icon of a message box: none (a plain message) or the error icon.
enum class MessageIcon { None, Error };

class ITransferHost {
public:
    virtual ~ITransferHost() = default;

    // Transfer mode on (bBegin) or off. On: the status text is emptied first, so the run gets
    // a fresh start time. Off: nTransferStatus is the run's status for the status line.
    virtual void SetTransferMode(bool bBegin, int nSelected, int nTransferStatus);
    // Text 1051, "Tranferring files %d of %d...  ".
    virtual void SetFilesText(const std::string& text);
    // One step of the overall bar 1040.
    virtual void StepOverallBar();
    // Text 1052, "Tranferring %s...", for a new file; the file bar goes to 0.
    virtual void SetCurrentFileText(const std::string& text);
    // After every block of a fetch. The window dispatches one pending message here, which is
    // how a Cancel Transfer click reaches the run (CFileTransfer::RequestCancel).
    virtual void ShowTransferProgress(std::int64_t bytes, std::int64_t size);
    // Around the fetch of one file, once its target is settled: its name and size as listed,
    // then whether it arrived whole in its place. A file that is skipped is never fetched.
    virtual void FileFetchStarted(std::string_view name, std::int64_t size);
    virtual void FileFetchEnded(bool bArrived);
    // Selects the root folder in the local folder tree after a run that went through.
    virtual void SelectLocalFolder(const std::filesystem::path& folder);
    // The files a run wrote, once it ends, however it ended (after SelectLocalFolder): the local
    // folder tree shows them.
    virtual void ShowLocalFiles(const std::vector<std::filesystem::path>& files);
    virtual void ShowWaitCursor(bool bShow);
    // Around Move's delete of the copied files on the panel (the window disables its
    // controls, then lists the panel again).
    virtual void BeginRemoteDelete();
    virtual void EndRemoteDelete(bool bDeleted);

    // A question with Yes and No and the question icon; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // The duplicate-file dialog, modal, with the fields filled in. True when it closed with
    // OK; the fields then hold the answer.
    virtual bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) = 0;
};
