#pragma once
// A page of the data viewer: a property page that works on the viewed file and may use the
// sheet's own buttons (Print, the graph type, Export). The sheet asks the active page which of
// them to show and passes their clicks to it, so it knows no page by name.

#include "dialog/PropertySheet.h"

#include <string>

class CDataLogFile;

// The sheet's buttons a page shows while it is the active one.
struct SHEET_BUTTONS {
    bool bPrint = false;
    bool bGraphType = false;
    std::string strGraphType;  // the graph-type button's text: the kind of chart a click gives
    bool bExport = false;
};

class CViewerPage : public qor::CPropertyPage {
public:
    // The file is not owned; it outlives the sheet.
    CViewerPage(const qor::DialogTemplate& page, CDataLogFile* pDataLogFile)
        : CPropertyPage(page), m_pDataLogFile(pDataLogFile)
    {
    }

    virtual SHEET_BUTTONS GetSheetButtons() const { return {}; }
    // Print (1009), the graph type (1026) or Export (2003) was clicked while this page was active.
    virtual void OnSheetCommand(int /*id*/) {}

protected:
    CDataLogFile* m_pDataLogFile;
};
