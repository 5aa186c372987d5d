// The panel list file: loaded as the program loads it at start, saved as it saves it at the
// end, and loaded again.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzPrompts.h"
#include "fuzz/FuzzTempDir.h"
#include "panels/NameIpRecInfo.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool SameList(const CNameIpRecInfo& a, const CNameIpRecInfo& b)
{
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const CNameIpRec& x = *a.GetAt(i);
        const CNameIpRec& y = *b.GetAt(i);
        if (x.m_strName != y.m_strName || x.m_ipAddress != y.m_ipAddress || x.m_nPort != y.m_nPort) return false;
    }
    return true;
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& dir = qorfuzz::FuzzTempDir();
    const std::filesystem::path file = CNameIpRecInfo::GetFilePath(dir);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qorfuzz::NoPrompts prompts;
    CNameIpRecInfo list;
    const bool loaded = list.Load(file, prompts);
    FUZZ_CHECK(loaded == (size != 0));
    FUZZ_CHECK(prompts.messages == 0);

    // A record holds a line's fields: its name has neither the separator nor a line end,
    // and there are no more records than lines.
    std::size_t lines = size == 0 ? 0 : 1;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    FUZZ_CHECK(static_cast<std::size_t>(list.GetCount()) <= lines);
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string& name = list.GetAt(i)->m_strName;
        FUZZ_CHECK(name.find('|') == std::string::npos && name.find('\n') == std::string::npos);
    }

    // What is saved loads back as the same list, and saving that gives the same file.
    FUZZ_CHECK(list.Save(file, prompts));
    const std::string saved = ReadText(file);
    std::ostringstream lineByLine;
    for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->WriteLine(lineByLine);
    FUZZ_CHECK(saved == lineByLine.str());

    CNameIpRecInfo again;
    FUZZ_CHECK(again.Load(file, prompts) == (list.GetCount() != 0));
    FUZZ_CHECK(SameList(list, again));
    FUZZ_CHECK(again.Save(file, prompts));
    FUZZ_CHECK(ReadText(file) == saved);
    FUZZ_CHECK(prompts.messages == 0);

    qorfuzz::EmptyFolder(dir);
    return 0;
}
