#include "dialog/ui/ToolkitSettings.h"

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace qor::ui {

void SetUpToolkit()
{
#ifdef __WXGTK__
    // GTK is loaded with wx, but its headers are not among ours: its two C functions are
    // looked up in the running program.
    using SettingsGetDefault = void* (*)();
    using ObjectSet = void (*)(void*, const char*, ...);
    auto getDefault = reinterpret_cast<SettingsGetDefault>(::dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto objectSet = reinterpret_cast<ObjectSet>(::dlsym(RTLD_DEFAULT, "g_object_set"));
    if (getDefault == nullptr || objectSet == nullptr) return;
    if (void* settings = getDefault()) objectSet(settings, "gtk-enable-animations", 0, nullptr);
#endif
}

}  // namespace qor::ui
