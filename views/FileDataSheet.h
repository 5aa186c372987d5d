#pragma once
// The data viewer: a resizable sheet titled after the viewed file, with its pages in the order
// given, the page's own buttons at the top right (shown only where the active page uses them),
// OK hidden and Cancel reading "Close".

#include "dialog/PropertySheet.h"
#include "views/ViewerPage.h"

#include <memory>
#include <string>
#include <vector>

class CFileDataSheet final : public qor::CPropertySheet {
public:
    CFileDataSheet(std::string strTitle, std::vector<std::unique_ptr<CViewerPage>> pages);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    // Shows the buttons the active page uses, hides the others.
    void UpdateSheetButtons();

protected:
    void OnPageChanged(int index) override;

private:
    CViewerPage* ActiveViewerPage() const;

    std::string m_strTitle;
    std::vector<std::unique_ptr<CViewerPage>> m_pages;
};
