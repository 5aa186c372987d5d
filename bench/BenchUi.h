#pragma once
// What the window benchmarks share: the toolkit started as the program starts it, a prompt
// service that counts messages (any message means the run went wrong) and a flush of the
// toolkit's pending events.

#include "bench/BenchSummary.h"
#include "dialog/PromptService.h"
#include "dialog/ui/ToolkitSettings.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/init.h>
#include <wx/window.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace qorbench {

// False, after saying so on stderr, when wx cannot start (no display).
inline bool StartToolkit(char* argv0, const char* program)
{
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv0, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "%s: wx cannot start (is there a display? try xvfb-run)\n", program);
        return false;
    }
    wxTheApp->CallOnInit();
    qor::ui::SetUpToolkit();
    return true;
}

class CountingPrompts final : public qor::IPromptService {
public:
    explicit CountingPrompts(qor::MessageResult answer = qor::MessageResult::Ok) : m_answer(answer) {}

    qor::MessageResult ShowMessage(std::string_view text, qor::MessageIcon, qor::MessageButtons) override
    {
        ++messages;
        last = text;
        return m_answer;
    }
    std::optional<std::filesystem::path> ChooseFolder(std::string_view, const std::filesystem::path&) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFile(const qor::FileChoice&) override { return std::nullopt; }
    void ShowHelpTopic(int) override {}
    bool OpenWithAssociatedProgram(const std::filesystem::path&) override { return false; }

    int messages = 0;
    std::string last;

private:
    qor::MessageResult m_answer;
};

inline void Flush()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Notes the first paint of a list (or of the window inside it that draws the rows) once armed,
// with the processor time of this thread then.
class ListPaint final : public wxEventFilter {
public:
    explicit ListPaint(wxWindow* list) : m_list(list) { wxEvtHandler::AddFilter(this); }
    ~ListPaint() override { wxEvtHandler::RemoveFilter(this); }
    ListPaint(const ListPaint&) = delete;
    ListPaint& operator=(const ListPaint&) = delete;
    int FilterEvent(wxEvent& event) override
    {
        if (!armed || event.GetEventType() != wxEVT_PAINT || painted) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (window == m_list || (window != nullptr && window->GetParent() == m_list)) {
            painted = std::chrono::steady_clock::now();
            paintedCpu = ThreadCpuMilliseconds();
        }
        return Event_Skip;
    }
    bool armed = true;
    std::optional<std::chrono::steady_clock::time_point> painted;
    double paintedCpu = 0;

private:
    wxWindow* m_list;
};

// Handles events until the list has painted, for `limit` at most.
inline bool WaitForPaint(const ListPaint& paint, std::chrono::milliseconds limit = std::chrono::seconds(1))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!paint.painted && std::chrono::steady_clock::now() < until) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
    return paint.painted.has_value();
}

}  // namespace qorbench
