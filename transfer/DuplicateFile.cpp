/*
 * Builds the texts of the duplicate-file question and judges the answer given to it, working on
 * the caller's DUPLICATE_FILE_DATA without touching a window. The radio buttons set m_nAction
 * beforehand; CheckDuplicateFileAnswer then reads it and, when the answer holds, stores the new
 * name and the flag in the same struct.
 */
#include "transfer/DuplicateFile.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

// The characters a new name may not hold, besides control characters.
constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, so it must not outlive that text. Text of blanks
// alone comes back empty.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Both ends are given to std::equal, so names of different length compare unequal instead of
// reading past the shorter one.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool HasForbiddenCharacter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        // As a signed char, a byte from 0x80 up would be negative and fall under the 0x20 test;
        // the cast keeps such bytes allowed.
        const auto u = static_cast<unsigned char>(c);
        return kForbidden.find(c) != std::string_view::npos || u < 0x20 || u == 0x7F;
    });
}

}  // namespace

std::string SourceFileText(const DUPLICATE_FILE_DATA& data)
{
    return "Source File: " + data.m_strFileName + " ( Size: " + data.m_strSize + " Bytes)";
}

std::string TargetFileText(const DUPLICATE_FILE_DATA& data)
{
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(data.m_strTarget, ec);
    if (ec) size = 0;
    return data.m_strTarget.string() + " ( Size: " + std::to_string(size) + " Bytes)";
}

std::string SkipActionText(std::string_view name)
{
    return "Skip copy/move " + std::string(name) + " file";
}

std::string OverwriteActionText(std::string_view name)
{
    return "Overwrite " + std::string(name) + " file";
}

std::string RenameActionText(std::string_view name)
{
    return "Rename " + std::string(name) + " file";
}

bool IsNewNameEnabled(int nAction)
{
    return nAction == ACTION_RENAME;
}

bool CheckDuplicateFileAnswer(DUPLICATE_FILE_DATA& data, std::string_view newNameText, bool bApplyToNext,
                              std::string& message)
{
    // Skip and Overwrite take no name, so whatever the new-name box holds is ignored for them.
    if (data.m_nAction == ACTION_RENAME) {
        const std::string_view name = Trim(newNameText);
        if (name.empty()) {
            message = duplicate_text::kInvalidName;
            return false;
        }
        // This compares with the remote name, so m_strFileName must stay as it was until every
        // check has passed; a refused answer can then be tried again.
        if (EqualIgnoringCase(name, data.m_strFileName)) {
            message = duplicate_text::kSameName;
            return false;
        }
        if (HasForbiddenCharacter(name)) {
            message = duplicate_text::kInvalidName;
            return false;
        }
        std::error_code ec;
        // symlink_status does not follow links, so a link whose own target is gone still counts as
        // a taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(data.m_strFolder / name, ec))) {
            message = duplicate_text::kNameExists;
            return false;
        }
        data.m_strFileName = name;
    }
    data.m_bApplyToNext = bApplyToNext;
    return true;
}
