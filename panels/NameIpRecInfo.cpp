/*
 * Holds the panels in order and moves them between memory and the list file. Load parses line by
 * line into new records, and Save writes a sibling file and renames it over the old one. Records
 * are held by pointer, so growing the list or removing another entry does not move them, though a
 * removal shifts the later indices.
 */
#include "panels/NameIpRecInfo.h"

#include "dialog/PromptService.h"

#include <fstream>
#include <system_error>

namespace {

bool Fail(qor::IPromptService& prompts)
{
    prompts.ShowMessage(kPanelListFileError, qor::MessageIcon::Error);
    return false;
}

}  // namespace

std::filesystem::path CNameIpRecInfo::GetFilePath(const std::filesystem::path& systemFolder)
{
    return systemFolder / "PanelsList.INI";
}

bool CNameIpRecInfo::Load(const std::filesystem::path& file, qor::IPromptService& prompts)
{
    std::error_code ec;
    // A missing file is no error and gives no message; failing to find the length or to seek does.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return false;

    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0) return Fail(prompts);
    if (length == 0) return false;
    in.seekg(0, std::ios::beg);
    if (!in) return Fail(prompts);

    // Cleared after the checks, so that the early returns leave the old list in place.
    RemoveAll();
    while (in.good()) {
        auto record = std::make_unique<CNameIpRec>();
        // A line that does not parse is skipped and the rest is still read. The loop ends when
        // ReadLine reaches the end of the file and sets eofbit.
        if (record->ReadLine(in)) m_list.push_back(std::move(record));
    }
    return true;
}

bool CNameIpRecInfo::Save(const std::filesystem::path& file, qor::IPromptService& prompts) const
{
    std::error_code ec;
    // A file that cannot be written is not replaced behind its owner's back.
    if (std::filesystem::exists(file, ec)) {
        // Append mode tests write access without truncating the file.
        std::ofstream probe(file, std::ios::binary | std::ios::app);
        if (!probe.is_open()) return Fail(prompts);
    }

    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) return Fail(prompts);
        for (const auto& record : m_list) record->WriteLine(out);
        // Flushing first makes buffered write errors show in the check below. The block then
        // closes the file before the rename, since Windows does not rename a file held open this
        // way.
        out.flush();
        if (!out.good()) {
            out.close();
            std::filesystem::remove(temp, ec);
            return Fail(prompts);
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Fail(prompts);
    }
    return true;
}

void CNameIpRecInfo::CopyFrom(const CNameIpRecInfo& other)
{
    // Without this, RemoveAll would empty the source as well.
    if (&other == this) return;
    RemoveAll();
    for (const auto& record : other.m_list) Add(*record);
}

bool CNameIpRecInfo::Contains(const CNameIpRec& record) const
{
    for (const auto& listed : m_list)
        if (listed->IsSame(record)) return true;
    return false;
}

CNameIpRec* CNameIpRecInfo::GetAt(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_list[static_cast<std::size_t>(index)].get();
}

const CNameIpRec* CNameIpRecInfo::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_list[static_cast<std::size_t>(index)].get();
}

// Stores a copy and accepts duplicates; callers that want none must ask Contains first.
void CNameIpRecInfo::Add(const CNameIpRec& record)
{
    m_list.push_back(std::make_unique<CNameIpRec>(record));
}

void CNameIpRecInfo::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount()) return;
    m_list.erase(m_list.begin() + index);
}
