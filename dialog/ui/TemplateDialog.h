#pragma once
// A wxDialog built from a dialog template: one native control per row, placed by its
// rectangle in dialog units. Resizable templates get the child-window layout with the rows'
// anchors.

#include "dialog/DialogTemplate.h"

#include <wx/dialog.h>

#include <memory>

class CWxChildLayout;

namespace qor::ui {

class CTemplateDialog final : public wxDialog {
public:
    CTemplateDialog(wxWindow* parent, const DialogTemplate& dialog);
    ~CTemplateDialog() override;

    const DialogTemplate& Template() const { return m_template; }
    // The control with this id, or nullptr.
    wxWindow* Control(int id) const;
    // The id Enter presses: the default button's, else kIdOk.
    int DefaultId() const;
    // A length in pixels at the templates' reference scale (the dialog font of the system the
    // templates come from) converted to this dialog's scale.
    int ScalePixels(int pixels) const;
    CWxChildLayout* Layout() const { return m_layout.get(); }

private:
    wxWindow* CreateControl(const ControlRow& entry);

    const DialogTemplate& m_template;
    std::unique_ptr<CWxChildLayout> m_layout;
};

}  // namespace qor::ui
