#pragma once
// A page of a property sheet built from a template: a panel in the sheet's tab control whose
// controls are made the first time it is shown.

#include "dialog/DialogTemplate.h"
#include "dialog/ui/TemplateControls.h"

#include <wx/panel.h>

namespace qor::ui {

class CTemplatePage final : public wxPanel {
public:
    CTemplatePage(wxWindow* tabControl, const DialogTemplate& page);
    ~CTemplatePage() override;

    CTemplateControls& Controls() { return m_controls; }
    const CTemplateControls& Controls() const { return m_controls; }
    // The page's size in pixels as its template gives it.
    wxSize TemplateSize() const;
    // Makes the controls at the template's size, then takes the size the tab control gives.
    void CreateControls();
    // Makes the controls that are quick to make, laid out the same way, so that the page can
    // show while the others (web views) wait; CreateControls makes those.
    void CreateQuickControls();

private:
    // Runs `make` with the page at its template's size, then gives the page back its size.
    template <typename Make>
    void AtTemplateSize(Make make);

    CTemplateControls m_controls;
};

}  // namespace qor::ui
