#pragma once
// Text crossing between our code (UTF-8 std::string) and wx. Text that is not UTF-8 (a name
// as an 8-bit panel sent it) is read as Latin-1, so that it shows instead of vanishing.

#include <wx/string.h>

#include <string>
#include <string_view>

namespace qor::ui {

inline wxString ToWx(std::string_view text)
{
    wxString utf8 = wxString::FromUTF8(text.data(), text.size());
    if (!utf8.empty() || text.empty()) return utf8;
    return wxString(text.data(), wxConvISO8859_1, text.size());
}

inline std::string FromWx(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace qor::ui
