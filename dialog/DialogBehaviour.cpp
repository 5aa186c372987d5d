#include "dialog/DialogBehaviour.h"

#include "dialog/DialogTemplate.h"

#include <cstdlib>

namespace qor {

CDialogBehaviour::~CDialogBehaviour()
{
    if (m_pView != nullptr) m_pView->ForgetBehaviour();
}

void CDialogBehaviour::OnCommand(int id)
{
    if (id == kIdOk || id == kIdCancel) View().EndDialog(id);
}

IDialogView& CDialogBehaviour::View() const
{
    // A handler running without its window is a wiring fault that must not go unnoticed.
    if (m_pView == nullptr) std::abort();
    return *m_pView;
}

}  // namespace qor
