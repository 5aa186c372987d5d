#pragma once
// The duplicate-file question: what to do when a file being copied already exists at its
// target. The fields, the texts the dialog shows, and the checks its OK button makes, so
// that the dialog window only renders and forwards.

#include <filesystem>
#include <string>
#include <string_view>

enum DUPLICATE_ACTION : int {
    ACTION_SKIP = 0,
    ACTION_OVERWRITE = 1,
    ACTION_RENAME = 2,
};

struct DUPLICATE_FILE_DATA {
    std::string m_strFileName;             // in: the remote name; out: the new name for ACTION_RENAME
    std::string m_strSize;                 // the remote entry's size text from the listing
    std::filesystem::path m_strFolder;     // the target folder
    std::filesystem::path m_strTarget;     // the target path that exists
    int m_nAction = ACTION_SKIP;           // in: the run's remembered action; out: the chosen one
    bool m_bApplyToNext = false;           // in: the run's remembered flag; out: the check box
};

namespace duplicate_text {

inline constexpr std::string_view kTitle = "Target file already exists";
inline constexpr std::string_view kTargetLabel = "Target File";
inline constexpr std::string_view kActionGroup = "Action";
inline constexpr std::string_view kNewNameLabel = "New Name:";
inline constexpr std::string_view kApplyToNext = "Apply this action to next confilct";
inline constexpr std::string_view kInvalidName = "Please entry valid file name.";
inline constexpr std::string_view kSameName = "Please entry new file name.";
inline constexpr std::string_view kNameExists = "File already exists.\nPlease entry new file name.";

}  // namespace duplicate_text

// Line 1042: "Source File: %s ( Size: %s Bytes)".
std::string SourceFileText(const DUPLICATE_FILE_DATA& data);
// Box 1050: "%s ( Size: %u Bytes)" with the size of the file now at the target, 0 when it
// cannot be looked up.
std::string TargetFileText(const DUPLICATE_FILE_DATA& data);
// The radio buttons 1046, 1044 and 1045, top to bottom.
std::string SkipActionText(std::string_view name);
std::string OverwriteActionText(std::string_view name);
std::string RenameActionText(std::string_view name);
// The new-name box and its label are enabled only for Rename.
bool IsNewNameEnabled(int nAction);

// The checks of OK for the chosen action in data.m_nAction. On success the fields take the
// answer (the trimmed new name for Rename, the flag) and the result is true: the dialog
// closes. Otherwise the dialog stays open on the new-name box and shows `message`.
bool CheckDuplicateFileAnswer(DUPLICATE_FILE_DATA& data, std::string_view newNameText, bool bApplyToNext,
                              std::string& message);
