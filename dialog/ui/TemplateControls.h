#pragma once
// The controls of a template on one window (a dialog, or a page of a property sheet): made
// from the rows, placed by their rectangles in dialog units, found by id. Resizable templates
// get the child-window layout with the rows' anchors.

#include "dialog/DialogTemplate.h"

#include <memory>

class CWxChildLayout;
class wxWindow;

namespace qor::ui {

class CTemplateControls {
public:
    CTemplateControls(wxWindow& window, const DialogTemplate& dialog);
    ~CTemplateControls();
    CTemplateControls(const CTemplateControls&) = delete;
    CTemplateControls& operator=(const CTemplateControls&) = delete;

    // Makes the controls (once) and, for a resizable template, attaches the layout.
    void Create();
    bool IsCreated() const { return m_bCreated; }
    // Makes the controls that are quick to make, all but web views, and attaches the layout;
    // Create then makes the rest.
    void CreateQuick();
    bool AreQuickCreated() const { return m_bQuickCreated; }

    const DialogTemplate& Template() const { return m_template; }
    // The control with this id, or nullptr.
    wxWindow* Control(int id) const;
    // The id Enter presses: the default button's, else kIdOk.
    int DefaultId() const;
    // A button of the template carries style::kDefault.
    bool HasDefaultButton() const;
    // A length in pixels at the templates' reference scale (the dialog font of the system the
    // templates come from) converted to this window's scale.
    int ScalePixels(int pixels) const;
    CWxChildLayout* Layout() const { return m_layout.get(); }
    // Records the window's present size and its children's places as the layout's start
    // (the window cannot become smaller than that any more).
    void AttachLayout();

private:
    wxWindow* CreateControl(const ControlRow& entry);

    wxWindow& m_window;
    const DialogTemplate& m_template;
    std::unique_ptr<CWxChildLayout> m_layout;
    bool m_bCreated = false;
    bool m_bQuickCreated = false;
};

}  // namespace qor::ui
