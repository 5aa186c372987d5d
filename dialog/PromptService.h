#pragma once
// The one way a behaviour asks the user something outside its own window: message boxes,
// file and folder choosers, help topics, and opening a file with its program. The wx side
// shows real dialogs; tests script it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

enum class MessageIcon { None, Error, Warning, Question, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

struct FileChoice {
    std::string_view title;
    std::filesystem::path folder;  // where the chooser opens; empty for its default
    std::string_view fileName;     // proposed name
    std::string_view filter;       // "CSV files (*.csv)|*.csv|All files (*.*)|*.*"
    bool save = false;             // a file to write (asks before overwriting) or to open
};

class IPromptService {
public:
    virtual ~IPromptService() = default;

    virtual MessageResult ShowMessage(std::string_view text, MessageIcon icon,
                                      MessageButtons buttons = MessageButtons::Ok) = 0;
    // Empty when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseFolder(std::string_view title,
                                                              const std::filesystem::path& start) = 0;
    virtual std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) = 0;
    // Opens the program's help at a topic (10001 the main window, 10002 the Panel List
    // Manager, 10003 its entry dialog, 10004 the rename dialog).
    virtual void ShowHelpTopic(int topicId) = 0;
    // Opens the file with the program the system associates with it; false when none starts.
    virtual bool OpenWithAssociatedProgram(const std::filesystem::path& file) = 0;
};

}  // namespace qor
