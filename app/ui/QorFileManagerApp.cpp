#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

class CQorFileManagerApp final : public wxApp {
public:
    bool OnInit() override
    {
        wxDialog dlg(nullptr, wxID_ANY, "Qor File Manager", wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(&dlg, wxID_ANY, "File manager for operator panels."), 0, wxALL, 12);
        sizer->Add(dlg.CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 8);
        dlg.SetSizerAndFit(sizer);
        dlg.ShowModal();
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP(CQorFileManagerApp);
