#pragma once
// Property sheets: a window with a tab control that shows one of its pages at a time. Each page
// is a behaviour of its own with its own template; its window is made, and OnInitDialog run,
// the first time the page is shown. A page hears when it becomes the active page and when the
// user leaves it, and may refuse to be left: the user then stays on it, and a sheet that was
// being closed stays open.

#include "dialog/DialogBehaviour.h"

#include <vector>

namespace qor {

class CPropertySheet;

class CPropertyPage : public CDialogBehaviour {
public:
    explicit CPropertyPage(const DialogTemplate& page) : m_template(page) {}

    // The page's controls; its title is the text of its tab.
    const DialogTemplate& Template() const { return m_template; }

    // The page has become the active one (its window exists and is initialised).
    virtual void OnSetActive() {}
    // The user leaves the page, for another page or by closing the sheet. False keeps the page
    // active and the sheet open; the page has told the user why.
    virtual bool OnKillActive() { return true; }
    // Making the page's window holds the thread for a while (it starts a browser). The first
    // time, the sheet shows its tab, its quick controls and the sheet's state for it, and makes
    // it once that is on screen; meanwhile the page hears nothing, not even when it is left.
    virtual bool MakesSlowly() const { return false; }

protected:
    // The sheet's own window, e.g. to keep the user out of it during long work.
    IDialogView& SheetView() const;

private:
    friend class CPropertySheet;
    const DialogTemplate& m_template;
    CPropertySheet* m_pSheet = nullptr;
};

// The behaviour of a sheet window: its template holds a tab control (`tabId`) and the sheet's
// buttons. Pages are added before the window is made and must outlive it.
class CPropertySheet : public CDialogBehaviour {
public:
    explicit CPropertySheet(int tabId, int startPage = 0) : m_nTabId(tabId), m_nStartPage(startPage) {}

    // The deferred call that makes a page that MakesSlowly; a sheet's own take other codes.
    static constexpr int kMakePageDeferred = 0x5E17;

    void AddPage(CPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage& GetPage(int index) const { return *m_pages[static_cast<std::size_t>(index)]; }
    // -1 until the window shows its first page.
    int GetActiveIndex() const { return m_nActive; }
    CPropertyPage* GetActivePage() const;

    // Makes `index` the active page as a click on its tab does; false when the active page
    // refuses to be left.
    bool SetActivePage(int index);

    // Puts the pages into the tab control and shows the start page. A sheet that overrides it
    // calls it first.
    void OnInitDialog() override;
    // OK and Cancel (Close, Escape, the close box) end the sheet unless the active page refuses
    // to be left.
    void OnCommand(int id) override;
    void OnPageSelecting(int id, int page) override;
    // A sheet that overrides it passes on the codes it does not post.
    void OnDeferred(int code) override;

protected:
    int TabId() const { return m_nTabId; }
    // The user made another page the active one.
    virtual void OnPageChanged(int /*index*/) {}

private:
    friend class CPropertyPage;
    void Activate(int index);
    void MakeActive();
    // The active page has been made and told it is active (not one still waiting to be made).
    bool IsActiveMade() const;

    int m_nTabId;
    int m_nStartPage;
    int m_nActive = -1;
    bool m_bMakePending = false;
    std::vector<CPropertyPage*> m_pages;
    std::vector<bool> m_made;
};

}  // namespace qor
