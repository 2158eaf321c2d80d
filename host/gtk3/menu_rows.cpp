#include "host/gtk3/menu_rows.h"

#include <gtk/gtk.h>

namespace ravelnook::gtk3 {
namespace {

guint hookSignal = 0;
gulong hookId = 0;

// Runs whenever any widget of the process is mapped; menu rows are mapped
// when their menu shows.
gboolean onMapped(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                  gpointer /*data*/) {
  if (count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) return TRUE;
  GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (object == nullptr || !GTK_IS_MENU_ITEM(object)) return TRUE;
  GtkMenuItem* row = GTK_MENU_ITEM(object);
  if (g_strcmp0(gtk_menu_item_get_label(row), kSeparatorLabel) == 0) {
    gtk_widget_set_sensitive(GTK_WIDGET(row), FALSE);
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(row))) {
      atk_object_set_name(accessible, "separator");
      atk_object_set_role(accessible, ATK_ROLE_SEPARATOR);
    }
  }
  return TRUE;  // stay installed
}

}  // namespace

void mendMenuRows() {
  if (hookId != 0) return;
  // Signals exist once their class does; the file manager has made widgets
  // long before, a test process may not have.
  static gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
  (void)widgetClass;
  hookSignal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  if (hookSignal == 0) return;
  hookId = g_signal_add_emission_hook(hookSignal, 0, onMapped, nullptr, nullptr);
}

void stopMendingMenuRows() {
  if (hookId == 0) return;
  g_signal_remove_emission_hook(hookSignal, hookId);
  hookId = 0;
}

}  // namespace ravelnook::gtk3
