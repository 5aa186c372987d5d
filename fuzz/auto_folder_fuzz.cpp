// Automatic folders from a file name a panel sent: either the five folders under the root,
// named from the name's parts, or a refusal that touches nothing.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTempDir.h"
#include "transfer/AutoFolder.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path& dir = qorfuzz::FuzzTempDir();
    const std::filesystem::path root = dir / "root";
    std::filesystem::create_directory(root);

    std::filesystem::path folder = root;
    std::string error;
    const bool ok = BuildAutoFolder(name, true, folder, error);

    // Nothing appears beside the root.
    std::size_t beside = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++beside;
    FUZZ_CHECK(beside == 1);

    if (ok) {
        FUZZ_CHECK(std::filesystem::is_directory(folder));
        // Year, month, day, line and batch, each one plain folder below the root.
        const std::filesystem::path relative = folder.lexically_relative(root);
        std::vector<std::string> parts;
        for (const auto& part : relative) parts.push_back(part.string());
        static const char* const kPrefixes[] = {"Year 201", "Month ", "Day ", "Line ", "Batch "};
        FUZZ_CHECK(parts.size() == 5);
        for (std::size_t i = 0; i < parts.size(); ++i) FUZZ_CHECK(parts[i].starts_with(kPrefixes[i]));
        FUZZ_CHECK(folder.lexically_normal() == folder);
        // The parts come from the name's first eight characters, as they stand.
        FUZZ_CHECK(parts[0].substr(8) + parts[1].substr(6) + parts[2].substr(4) + parts[3].substr(5) +
                       parts[4].substr(6) ==
                   name.substr(0, 8));
    } else {
        FUZZ_CHECK(folder == root);
        FUZZ_CHECK(error == "Unable to recognise file name format for '" + std::string(name) + "'.");
        FUZZ_CHECK(std::filesystem::is_empty(root));
    }
    qorfuzz::EmptyFolder(dir);
    return 0;
}
