/*
 * Turns dropped names into paths and lets m_accept decide the drop; when no name is usable, the
 * drop is refused without asking.
 */
#include "dialog/ui/FileDropTarget.h"

namespace qor::ui {

bool CFileDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& filenames)
{
    std::vector<std::filesystem::path> files;
    files.reserve(filenames.size());
    for (const wxString& name : filenames) {
        const wxCharBuffer bytes = name.fn_str();
        // A name that converts to nothing is left out.
        if (bytes.length() > 0) files.emplace_back(std::string(bytes.data(), bytes.length()));
    }
    return !files.empty() && m_accept(std::move(files));
}

}  // namespace qor::ui
