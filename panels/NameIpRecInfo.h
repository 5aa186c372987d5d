#pragma once
// The ordered panel list and its file, PanelsList.INI: one record per line, in list order.

#include "panels/NameIpRec.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace qor {
class IPromptService;
}

class CNameIpRecInfo {
public:
    CNameIpRecInfo() = default;
    virtual ~CNameIpRecInfo() = default;
    CNameIpRecInfo(const CNameIpRecInfo&) = delete;
    CNameIpRecInfo& operator=(const CNameIpRecInfo&) = delete;

    // The list file in the program's per-user folder.
    static std::filesystem::path GetFilePath(const std::filesystem::path& systemFolder);

    // Replaces the list with the file's records. False, with the list unchanged, when the file
    // is missing, empty or cannot be opened; a read error shows a message and keeps what was
    // read before it.
    bool Load(const std::filesystem::path& file, qor::IPromptService& prompts);
    // Writes the list through a temporary file in the same folder that then replaces the old
    // file, so that a failed save leaves the previous list intact. A failure shows a message.
    bool Save(const std::filesystem::path& file, qor::IPromptService& prompts) const;

    void RemoveAll() { m_list.clear(); }
    void CopyFrom(const CNameIpRecInfo& other);
    // True when a record IsSame the given one.
    bool Contains(const CNameIpRec& record) const;

    int GetCount() const { return static_cast<int>(m_list.size()); }
    bool IsEmpty() const { return m_list.empty(); }
    // The record at index, or nullptr when there is none. Records keep their address while
    // they are in the list.
    CNameIpRec* GetAt(int index);
    const CNameIpRec* GetAt(int index) const;
    void Add(const CNameIpRec& record);
    void RemoveAt(int index);

private:
    std::vector<std::unique_ptr<CNameIpRec>> m_list;
};

// The message of every failure to read or write the list file.
inline constexpr const char* kPanelListFileError =
    "Unable to open OLK Remote File Manager Panel List Information file (*.INI).";
