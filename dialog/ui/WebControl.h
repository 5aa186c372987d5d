#pragma once
// The web view control of templates (ControlKind::WebView): a browser that swallows Enter,
// Escape and F5 and shows no context menu. CWxDialogView gives it its pages.

#include <wx/window.h>

namespace qor::ui {

// Made hidden, so that no blank browser shows while it starts; the caller shows it.
wxWindow* CreateWebControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

}  // namespace qor::ui
