#pragma once
// A drop-down list that draws its items itself so that some of them can be bold: the main
// window shows the connected panel that way. The bold flags are kept per item index and are
// not moved when items are removed.

#include <wx/odcombo.h>

#include <map>

class CComboBoxBold final : public wxOwnerDrawnComboBox {
public:
    CComboBoxBold(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetItemBold(int index, bool bold);
    // True when the item has a record with its flag set.
    bool IsItemBold(int index) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;

private:
    struct ITEMDATA {
        bool bBold = false;
    };

    std::map<int, ITEMDATA> m_itemData;
};
