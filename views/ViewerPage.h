#pragma once
// A page of the data viewer: a property page that works on the viewing session and may use the
// sheet's own buttons (Print, the graph type, Export). The sheet asks the active page which of
// them to show and passes their clicks to it, so it knows no page by name.

#include "dialog/PropertySheet.h"

#include <functional>
#include <string>

class CViewerSession;

// The sheet's buttons a page shows while it is the active one.
struct SHEET_BUTTONS {
    bool bPrint = false;
    bool bGraphType = false;
    std::string strGraphType;  // the graph-type button's text: the kind of chart a click gives
    bool bExport = false;
};

class CViewerPage : public qor::CPropertyPage {
public:
    // The session is not owned; it outlives the sheet.
    CViewerPage(const qor::DialogTemplate& page, CViewerSession* pSession) : CPropertyPage(page), m_pSession(pSession)
    {
    }

    virtual SHEET_BUTTONS GetSheetButtons() const { return {}; }
    // Print (1009), the graph type (1026) or Export (2003) was clicked while this page was active.
    virtual void OnSheetCommand(int /*id*/) {}
    // Records a follower read joined the cache (after the session's AppendFollowed).
    virtual void OnRecordsAppended(bool /*bActive*/) {}
    // How a page tells every page of its sheet that records were appended; set by the sheet.
    void SetAppendedNotifier(std::function<void()> notify) { m_notifyAppended = std::move(notify); }

protected:
    void NotifyRecordsAppended()
    {
        if (m_notifyAppended) m_notifyAppended();
    }

    CViewerSession* m_pSession;

private:
    std::function<void()> m_notifyAppended;
};
