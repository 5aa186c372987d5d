#include "app/HelpTopics.h"

#include <cstdio>

std::filesystem::path HelpBookPath(const std::filesystem::path& executable)
{
    std::string name = executable.filename().string();
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return executable.parent_path() / (name + ".htb");
}

std::string HelpNotFoundText(int topicId)
{
    char text[64];
    std::snprintf(text, sizeof text, "Help Id %d (0x%x) not found.", topicId, static_cast<unsigned>(topicId));
    return text;
}
