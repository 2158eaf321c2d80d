#include "host/core/link_opener.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include "host/core/desktop_notification.h"

namespace ravelnook::host::core {
namespace {

// GDK is loaded by the file manager itself; the module does not link it, so
// that it loads (and is tested) without GTK. Looked up when first needed.
using DisplayGetDefault = void* (*)();
using DisplayGetAppLaunchContext = GAppLaunchContext* (*)(void* display);

GAppLaunchContext* activatingLaunchContext() {
  static const auto getDefault =
      reinterpret_cast<DisplayGetDefault>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
  static const auto getContext = reinterpret_cast<DisplayGetAppLaunchContext>(
      dlsym(RTLD_DEFAULT, "gdk_display_get_app_launch_context"));
  if (getDefault == nullptr || getContext == nullptr) return nullptr;
  void* display = getDefault();
  return display == nullptr ? nullptr : getContext(display);
}

// Only the scheme is logged: a link may carry paths and the link token.
void launched(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  char* scheme = static_cast<char*>(data);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    g_warning("could not open a %s: link: %s", scheme, error != nullptr ? error->message : "?");
    g_clear_error(&error);
  } else {
    g_debug("opened a %s: link", scheme);
  }
  g_free(scheme);
}

}  // namespace

void openLink(const std::string& url, bool activates) {
  g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
  if (scheme == nullptr) {
    g_warning("the extension asked to open a link that is not a URI; ignored");
    return;
  }
  g_autoptr(GAppInfo) handler = g_app_info_get_default_for_uri_scheme(scheme);
  if (handler == nullptr) {
    g_warning("could not open a %s: link: no application is registered for it", scheme);
    static bool told = false;  // once per file manager process, not on every click
    if (g_strcmp0(scheme, kLinkScheme) == 0 && !told) {
      told = true;
      notifyDesktop("RavelNook cannot open its links",
                    "No application is registered for ravelnook: links, so the RavelNook menu "
                    "entries do nothing. Install the RavelNook application, or register a "
                    "handler for x-scheme-handler/ravelnook.");
    }
    return;
  }
  GAppLaunchContext* context = activates ? activatingLaunchContext() : nullptr;
  g_debug("opening a %s: link%s", scheme, context != nullptr ? " with activation" : "");
  g_app_info_launch_default_for_uri_async(url.c_str(), context, nullptr, launched,
                                          g_steal_pointer(&scheme));
  if (context != nullptr) g_object_unref(context);
}

}  // namespace ravelnook::host::core
