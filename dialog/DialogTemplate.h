#pragma once
// A dialog described as data: its size and title, and one row per control (id, kind, text,
// rectangle in dialog units, style), the way a resource template describes a window. The wx
// side builds the real window from it; tests build a fake view from the same rows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

enum class ControlKind {
    Static,     // label; text is its caption
    GroupBox,   // framed group with a caption
    Icon,       // picture; text names the icon ("app" for the program's icon)
    Edit,       // single-line text box (multi-line with style::kMultiline)
    Button,     // push button
    CheckBox,
    ComboBox,   // drop-down list of items, no free text
    ListView,   // report view: columns, rows, multiple selection unless style::kSingleSel
    IpField,    // IPv4 address: four number boxes of 0 to 255
    BoldComboBox,  // drop-down list whose items it draws itself, some of them in bold
    Radio,      // radio button; a group runs from a radio that starts one to the next (see kGroup)
    Tree,       // tree of items with expand buttons and icons
    Progress,   // progress bar that can show its percentage as text
    Tab,        // tab control of a property sheet: shows one of the sheet's pages at a time
    WebView,    // embedded browser showing pages of the behaviour's own (IDialogView::SetWebSource)
    DatePicker, // a calendar date, picked from a drop-down calendar
    TimePicker, // a time of day, 24-hour "HH:mm:ss"
    Grid,       // a header row above rows of cells: text, check box with a label, or drop-down list
};

// Style bits of a control. Initial states first, then bits that only some kinds use.
namespace style {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kHidden = 1u << 0;
inline constexpr std::uint32_t kDisabled = 1u << 1;
inline constexpr std::uint32_t kDefault = 1u << 2;     // Button: pressed by Enter
inline constexpr std::uint32_t kMultiline = 1u << 3;   // Button, Edit
inline constexpr std::uint32_t kReadOnly = 1u << 4;    // Edit
inline constexpr std::uint32_t kNumber = 1u << 5;      // Edit: digits only
inline constexpr std::uint32_t kRight = 1u << 6;       // Static, Edit: right-aligned text
inline constexpr std::uint32_t kCenter = 1u << 7;      // Static: centred text
inline constexpr std::uint32_t kSingleSel = 1u << 8;   // ListView
inline constexpr std::uint32_t kGridLines = 1u << 9;   // ListView
inline constexpr std::uint32_t kNoSortHeader = 1u << 10;  // ListView: header does not click
inline constexpr std::uint32_t kPathEllipsis = 1u << 11;  // Static: a long text loses its middle
// ListView: the rows are not stored in the control; their texts come from the behaviour
// (IDialogView::SetRowSource), so that many thousands of rows cost nothing to show.
inline constexpr std::uint32_t kVirtual = 1u << 12;
// Radio: starts a new group. A template's first radio starts one anyway; every later radio
// joins the group of the radio before it, whatever rows stand between them.
inline constexpr std::uint32_t kGroup = 1u << 13;
}  // namespace style

// Style bits of the dialog itself.
namespace dialog_style {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kResizable = 1u << 0;    // resizable frame; controls follow their anchors
inline constexpr std::uint32_t kMinimizeBox = 1u << 1;
inline constexpr std::uint32_t kMaximizeBox = 1u << 2;
// A thin border and no caption, placed in the middle of its owner (a busy or progress window).
inline constexpr std::uint32_t kNoCaption = 1u << 3;
inline constexpr std::uint32_t kCentred = 1u << 4;
// Enter anywhere in the window presses the default button, even on a focused button or in a
// multi-line box. A page with a default button takes Enter before its sheet does.
inline constexpr std::uint32_t kEnterAnywhere = 1u << 5;
}  // namespace dialog_style

// Rectangle in dialog units: x is a quarter of the font's average character width, y an
// eighth of its height, so a template keeps its proportions with any font.
struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Anchor flags per axis, as the resizable-window layout reads them: 3 keeps the control where
// it is, 6 stretches it with the window, 5 moves it with the far edge, 0 scales it.
struct Anchors {
    std::uint8_t horizontal = 3;
    std::uint8_t vertical = 3;
};

// Id of labels and frames that nothing addresses.
inline constexpr int kIdStatic = -1;

struct ControlRow {
    constexpr ControlRow(int controlId, ControlKind controlKind, std::string_view caption, DluRect place,
                          std::uint32_t controlStyle = style::kNone, Anchors anchorFlags = {})
        : id(controlId), kind(controlKind), text(caption), rect(place), style(controlStyle), anchors(anchorFlags)
    {
    }

    int id;
    ControlKind kind;
    std::string_view text;
    DluRect rect;
    std::uint32_t style;
    Anchors anchors;
};

struct DialogTemplate {
    int id = 0;
    std::string_view title;
    int width = 0;   // client area, dialog units
    int height = 0;
    std::uint32_t style = dialog_style::kNone;
    std::span<const ControlRow> controls;

    const ControlRow* Find(int controlId) const
    {
        for (const ControlRow& c : controls)
            if (c.id == controlId) return &c;
        return nullptr;
    }
};

// A radio row begins a group when it carries style::kGroup or no radio row stands before it.
inline bool StartsRadioGroup(const DialogTemplate& dialog, std::size_t row)
{
    if (row >= dialog.controls.size() || dialog.controls[row].kind != ControlKind::Radio) return false;
    if ((dialog.controls[row].style & style::kGroup) != 0) return true;
    while (row > 0)
        if (dialog.controls[--row].kind == ControlKind::Radio) return false;
    return true;
}

// The ids of the radio group that holds the radio `id`, in template order; empty when `id` is
// no radio of the template.
inline std::vector<int> RadioGroupIds(const DialogTemplate& dialog, int id)
{
    std::size_t row = 0;
    while (row < dialog.controls.size() && !(dialog.controls[row].id == id && dialog.controls[row].kind == ControlKind::Radio))
        ++row;
    if (row == dialog.controls.size()) return {};
    while (!StartsRadioGroup(dialog, row)) --row;
    std::vector<int> ids{dialog.controls[row].id};
    for (++row; row < dialog.controls.size(); ++row) {
        if (dialog.controls[row].kind != ControlKind::Radio) continue;
        if (StartsRadioGroup(dialog, row)) break;
        ids.push_back(dialog.controls[row].id);
    }
    return ids;
}

// Ids shared by every dialog, with the values dialog managers give them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdHelp = 9;

}  // namespace qor
