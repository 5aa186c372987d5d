#pragma once
// Text crossing between our code (UTF-8 std::string) and wx.

#include <wx/string.h>

#include <string>
#include <string_view>

namespace qor::ui {

inline wxString ToWx(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

inline std::string FromWx(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace qor::ui
