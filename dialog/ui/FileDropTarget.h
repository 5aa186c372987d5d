#pragma once
// Files dropped on a window from a file manager, handed on as paths of this system's own
// encoding (a name that is not UTF-8 stays openable).

#include <wx/dnd.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace qor::ui {

class CFileDropTarget final : public wxFileDropTarget {
public:
    // `accept` answers whether the drop is taken; a refused drop goes back to its source.
    using AcceptFiles = std::function<bool(std::vector<std::filesystem::path> files)>;
    explicit CFileDropTarget(AcceptFiles accept) : m_accept(std::move(accept)) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

private:
    AcceptFiles m_accept;
};

}  // namespace qor::ui
