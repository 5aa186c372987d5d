#include "dialog/ui/TemplatePage.h"

namespace qor::ui {

CTemplatePage::CTemplatePage(wxWindow* tabControl, const DialogTemplate& page)
    : wxPanel(tabControl, wxID_ANY), m_controls(*this, page)
{
}

CTemplatePage::~CTemplatePage() = default;

wxSize CTemplatePage::TemplateSize() const
{
    const DialogTemplate& page = m_controls.Template();
    return ConvertDialogToPixels(wxSize(page.width, page.height));
}

template <typename Make>
void CTemplatePage::AtTemplateSize(Make make)
{
    // The layout of a resizable page starts from the template's size, as the page was drawn;
    // the size the sheet gives it then places the controls by their anchors.
    const wxSize given = GetSize();
    SetSize(TemplateSize());
    make();
    SetSize(given);
}

void CTemplatePage::CreateControls()
{
    if (!m_controls.IsCreated()) AtTemplateSize([this] { m_controls.Create(); });
}

void CTemplatePage::CreateQuickControls()
{
    if (!m_controls.IsCreated() && !m_controls.AreQuickCreated())
        AtTemplateSize([this] { m_controls.CreateQuick(); });
}

}  // namespace qor::ui
