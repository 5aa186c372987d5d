/*
 * Puts the version text, after a blank, into the box.
 */
#include "app/AboutDlg.h"

#include "resources/AppTemplates.h"

void CAboutDlg::OnInitDialog()
{
    View().SetText(qor::about_ids::kVersion, " " + m_strVersion);
}
