// The settings file: read at start as the program reads it, saved, and read again. A damaged
// file counts as empty, and what is saved reads back as what was read.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/ui/WxSettingsStore.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzPrompts.h"
#include "fuzz/FuzzTempDir.h"
#include "dialog/PromptService.h"

#include <wx/init.h>
#include <wx/string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace {

// A wx assertion is a fault of ours: the program must not show its dialog for a file.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(function.utf8_str()), static_cast<const char*>(condition.utf8_str()),
                 static_cast<const char*>(message.utf8_str()));
    std::abort();
}

using Settings = std::tuple<std::string, bool, bool, std::string, std::array<std::uint8_t, 4>, std::int32_t>;

// Loads the preferences and the last panel from the file, then saves them back to it.
Settings LoadAndSave(const std::filesystem::path& file, const CProgramLoader& loader)
{
    CWxSettingsStore store(file);
    qorfuzz::NoPrompts prompts;
    CAppShell shell(loader, store, prompts, file.parent_path() / "documents");
    CNameIpRec last;
    shell.LoadSettings(&last);
    shell.SaveSettings(&last);
    return {shell.PathToSystemFolder, shell.AutoCreateLocalFolder, shell.AutoAddCSVExt,
            last.m_strName,           last.m_ipAddress,            last.m_nPort};
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    wxSetAssertHandler(FailOnAssert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CProgramLoader loader(2, "/nonexistent/version.txt");
    const std::filesystem::path file = qorfuzz::FuzzTempDir() / "Software.ini";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Settings first = LoadAndSave(file, loader);
    const std::string saved = ReadText(file);
    FUZZ_CHECK(!saved.empty());
    // The saved file is sound: it reads back as what was read, and saves the same again.
    FUZZ_CHECK(LoadAndSave(file, loader) == first);
    FUZZ_CHECK(ReadText(file) == saved);
    qorfuzz::EmptyFolder(qorfuzz::FuzzTempDir());
    return 0;
}
