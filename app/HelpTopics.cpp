/*
 * Derives the help book's path from the executable's and words the message for a missing topic.
 */
#include "app/HelpTopics.h"

#include <cstdio>
#include <system_error>

std::filesystem::path HelpBookPath(const std::filesystem::path& executable)
{
    std::string name = executable.filename().string();
    // "/opt/bin/app.v2.exe" gives "/opt/bin/app.htb"; a name without a dot is kept whole.
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return executable.parent_path() / (name + ".htb");
}

std::filesystem::path FindHelpBook(const std::filesystem::path& executable)
{
    const std::filesystem::path beside = HelpBookPath(executable);
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
    const std::filesystem::path shared =
        executable.parent_path().parent_path() / "share" / "qor-file-manager" / beside.filename();
    if (std::filesystem::is_regular_file(shared, ec)) return shared;
    return beside;
}

std::string HelpNotFoundText(int topicId)
{
    char text[64];
    // Topic 10001 gives "Help Id 10001 (0x2711) not found."; the longest possible text, 43
    // characters, fits the buffer.
    std::snprintf(text, sizeof text, "Help Id %d (0x%x) not found.", topicId, static_cast<unsigned>(topicId));
    return text;
}
