#include "tests/ui/GuiTestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qorguitest {

void Flush()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

void Press(wxWindow* dialog, int id)
{
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void Screenshot(const std::string& name, wxWindow* repaint)
{
    namespace fs = std::filesystem;
    if (repaint != nullptr) {
        repaint->Refresh();
        repaint->Update();
    } else {
        Flush();
        wxMilliSleep(200);
        Flush();
    }
    const fs::path folder = fs::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path() / "screenshots";
    fs::create_directories(folder);
    const std::string command = "import -window root '" + (folder / (name + ".png")).string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name.c_str());
}

}  // namespace qorguitest
