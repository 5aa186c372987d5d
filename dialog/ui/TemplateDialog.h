#pragma once
// A wxDialog built from a dialog template: one native control per row, placed by its
// rectangle in dialog units. Resizable templates get the child-window layout with the rows'
// anchors.

#include "dialog/DialogTemplate.h"
#include "dialog/ui/TemplateControls.h"

#include <wx/dialog.h>

class CWxChildLayout;

namespace qor::ui {

class CTemplateDialog final : public wxDialog {
public:
    CTemplateDialog(wxWindow* parent, const DialogTemplate& dialog);
    ~CTemplateDialog() override;

    const DialogTemplate& Template() const { return m_controls.Template(); }
    CTemplateControls& Controls() { return m_controls; }
    // The control with this id, or nullptr.
    wxWindow* Control(int id) const { return m_controls.Control(id); }
    // The id Enter presses: the default button's, else kIdOk.
    int DefaultId() const { return m_controls.DefaultId(); }
    int ScalePixels(int pixels) const { return m_controls.ScalePixels(pixels); }
    CWxChildLayout* Layout() const { return m_controls.Layout(); }
    // Makes the client area larger by `extra`; the controls follow their anchors, and the
    // new size becomes the smallest the window may take.
    void GrowClientArea(const wxSize& extra);

private:
    CTemplateControls m_controls;
};

}  // namespace qor::ui
