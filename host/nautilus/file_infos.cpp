#include "host/nautilus/file_infos.h"

namespace ravelnook::nautilus {

std::optional<host::core::MenuContext> itemsContext(GList* files) {
  host::core::SelectionBuilder selection;
  for (GList* l = files; l != nullptr; l = l->next) {
    // The file manager passes only its file-info objects: a checked cast per
    // item would cost a type lookup a hundred thousand times.
    auto* info = static_cast<NautilusFileInfo*>(l->data);
    g_autofree char* uri = nautilus_file_info_get_uri(info);
    if (uri == nullptr || !selection.add(uri, nautilus_file_info_is_directory(info))) {
      return std::nullopt;
    }
  }
  return std::move(selection).finish();
}

std::optional<host::core::MenuContext> backgroundContext(NautilusFileInfo* folder) {
  if (folder == nullptr) return std::nullopt;
  g_autofree char* uri = nautilus_file_info_get_uri(folder);
  if (uri == nullptr) return std::nullopt;
  return host::core::backgroundContext(uri);
}

}  // namespace ravelnook::nautilus
