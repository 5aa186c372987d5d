/*
 * Builds the tree control and gives it a fixed set of 16-pixel pictures. The order of kPictures
 * ties the functions together: CreateTreeControl adds the pictures in that order, and
 * TreeImageIndex derives the index from the TreeIcon value alone.
 */
#include "dialog/ui/WxTree.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>

#include <utility>

namespace qor::ui {

namespace {

constexpr int kIconSize = 16;

// Pictures in TreeIcon order after None: the theme's icon where it has one, else wx's own.
constexpr std::pair<const char*, const char*> kPictures[] = {
    {wxART_HARDDISK, wxART_HARDDISK},
    {wxART_REMOVABLE, wxART_HARDDISK},
    {"folder-remote", wxART_HARDDISK},
    {"user-home", wxART_FOLDER},
    {wxART_FOLDER, wxART_FOLDER},
    {wxART_FOLDER_OPEN, wxART_FOLDER},
    {wxART_NORMAL_FILE, wxART_NORMAL_FILE},
};

wxBitmap Picture(const char* wanted, const char* fallback)
{
    const wxSize size(kIconSize, kIconSize);
    wxBitmap bitmap = wxArtProvider::GetBitmap(wanted, wxART_OTHER, size);
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap(fallback, wxART_OTHER, size);
    // An icon found nowhere still needs a bitmap for its place in the list: a skipped one would
    // shift the index of each later picture.
    if (!bitmap.IsOk()) bitmap = wxBitmap(size);
    // A theme may hand back another size than the one asked for, while the image list holds a
    // single size.
    if (bitmap.GetSize() != size)
        bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
    return bitmap;
}

}  // namespace

wxTreeCtrl* CreateTreeControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    auto* tree = new wxTreeCtrl(parent, id, pos, size,
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    auto* images = new wxImageList(kIconSize, kIconSize, true, static_cast<int>(std::size(kPictures)));
    for (const auto& [wanted, fallback] : kPictures) images->Add(Picture(wanted, fallback));
    // The tree owns the list from here and deletes it.
    tree->AssignImageList(images);
    tree->AddRoot(wxString());
    return tree;
}

int TreeImageIndex(TreeIcon icon)
{
    return static_cast<int>(icon) - 1;
}

}  // namespace qor::ui
