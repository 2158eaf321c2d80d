#include "companion/app/settings_window.h"

#include <unistd.h>

#include <sstream>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/config/shared_settings.h"
#include "companion/core/publish.h"
#include "companion/core/user_file.h"
#include "companion/system/file_sources.h"
#include "companion/system/run_log_file.h"
#include "linux/symbols/symbol_names.h"
#include "tools/defaults/atomic_write.h"

namespace ravelnook::companion {
namespace {

enum MenuColumn { kMenuIcon, kMenuTitle, kMenuAction, kMenuWhere, kMenuColumns };
enum RunColumn { kRunTime, kRunAction, kRunResult, kRunOutput, kRunColumns };

GtkWidget* heading(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_widget_add_css_class(label, "heading");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_margin_top(label, 6);
  return label;
}

GtkWidget* scrolled(GtkWidget* child, int height) {
  GtkWidget* window = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(window), child);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(window), height);
  gtk_widget_set_vexpand(window, TRUE);
  return window;
}

GtkWidget* button(const char* label, GCallback clicked, SettingsWindow* self) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  g_signal_connect_swapped(widget, "clicked", clicked, self);
  return widget;
}

void addColumn(GtkTreeView* view, const char* title, int column) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  GtkTreeViewColumn* viewColumn =
      gtk_tree_view_column_new_with_attributes(title, renderer, "text", column, nullptr);
  gtk_tree_view_column_set_resizable(viewColumn, TRUE);
  gtk_tree_view_column_set_expand(viewColumn, TRUE);
  gtk_tree_view_append_column(view, viewColumn);
}

// The theme icon that draws `symbol`, as the extension's menu shows it.
std::string iconFor(const std::optional<std::string>& symbol) {
  if (!symbol) return {};
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  for (const std::string& name : linuxplatform::iconNamesForSymbol(*symbol)) {
    if (gtk_icon_theme_has_icon(theme, name.c_str())) return name;
  }
  return "image-missing";
}

void addItems(GtkTreeStore* store, GtkTreeIter* parent, const std::vector<config::Item>& items) {
  for (const config::Item& item : items) {
    GtkTreeIter row;
    gtk_tree_store_append(store, &row, parent);
    const bool separator = item.title == "-";
    const std::string title = separator ? "——— separator ———" : item.title;
    const std::string action = item.children ? "submenu" : item.action.value_or("");
    gtk_tree_store_set(store, &row, kMenuIcon, iconFor(item.symbol).c_str(), kMenuTitle,
                       title.c_str(), kMenuAction, action.c_str(), kMenuWhere,
                       item.onBackground ? "items and background" : "selected items", -1);
    if (item.children) addItems(store, &row, *item.children);
  }
}

void onEditOpened(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    static_cast<SettingsWindow*>(data)->say("No editor opened the file: " +
                                            std::string(error->message));
  }
}

}  // namespace

SettingsWindow::~SettingsWindow() {
  if (window_ != nullptr) gtk_window_destroy(window_);
}

void SettingsWindow::build() {
  window_ = GTK_WINDOW(gtk_application_window_new(application_));
  gtk_window_set_title(window_, "RavelNook Settings");
  gtk_window_set_default_size(window_, 760, 720);
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_start(box, 12);
  gtk_widget_set_margin_end(box, 12);
  gtk_widget_set_margin_top(box, 12);
  gtk_widget_set_margin_bottom(box, 12);
  gtk_window_set_child(window_, box);

  gtk_box_append(GTK_BOX(box), heading("Menu file"));
  GtkWidget* path = gtk_label_new(places_.userFile.c_str());
  gtk_label_set_xalign(GTK_LABEL(path), 0);
  gtk_label_set_selectable(GTK_LABEL(path), TRUE);
  gtk_label_set_wrap(GTK_LABEL(path), TRUE);
  gtk_box_append(GTK_BOX(box), path);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(buttons), button("Edit", G_CALLBACK(+[](SettingsWindow* s) { s->edit(); }), this));
  gtk_box_append(GTK_BOX(buttons),
                 button("Publish", G_CALLBACK(+[](SettingsWindow* s) { s->publish(); }), this));
  gtk_box_append(GTK_BOX(buttons), button("New Link Token",
                                          G_CALLBACK(+[](SettingsWindow* s) { s->renewToken(); }),
                                          this));
  gtk_box_append(GTK_BOX(buttons),
                 button("Reload", G_CALLBACK(+[](SettingsWindow* s) { s->refresh(); }), this));
  gtk_box_append(GTK_BOX(box), buttons);
  status_ = GTK_LABEL(gtk_label_new(""));
  gtk_label_set_xalign(status_, 0);
  gtk_label_set_wrap(status_, TRUE);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(status_));

  gtk_box_append(GTK_BOX(box), heading("Check"));
  GtkWidget* report = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(report), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(report), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(report), GTK_WRAP_WORD_CHAR);
  gtk_accessible_update_property(GTK_ACCESSIBLE(report), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Check result", -1);
  check_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(report));
  gtk_box_append(GTK_BOX(box), scrolled(report, 110));

  gtk_box_append(GTK_BOX(box), heading("Published menu"));
  menuNote_ = GTK_LABEL(gtk_label_new(""));
  gtk_label_set_xalign(menuNote_, 0);
  gtk_label_set_wrap(menuNote_, TRUE);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(menuNote_));
  menu_ = gtk_tree_store_new(kMenuColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                             G_TYPE_STRING);
  GtkWidget* menuView = gtk_tree_view_new_with_model(GTK_TREE_MODEL(menu_));
  g_object_unref(menu_);  // the view keeps it
  GtkTreeViewColumn* entry = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(entry, "Entry");
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(entry, icon, FALSE);
  gtk_tree_view_column_add_attribute(entry, icon, "icon-name", kMenuIcon);
  GtkCellRenderer* title = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(entry, title, TRUE);
  gtk_tree_view_column_add_attribute(entry, title, "text", kMenuTitle);
  gtk_tree_view_column_set_expand(entry, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(menuView), entry);
  addColumn(GTK_TREE_VIEW(menuView), "Action", kMenuAction);
  addColumn(GTK_TREE_VIEW(menuView), "Shown for", kMenuWhere);
  gtk_accessible_update_property(GTK_ACCESSIBLE(menuView), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Published menu", -1);
  gtk_box_append(GTK_BOX(box), scrolled(menuView, 170));

  gtk_box_append(GTK_BOX(box), heading("Recent runs"));
  runs_ = gtk_list_store_new(kRunColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                             G_TYPE_STRING);
  GtkWidget* runView = gtk_tree_view_new_with_model(GTK_TREE_MODEL(runs_));
  g_object_unref(runs_);
  addColumn(GTK_TREE_VIEW(runView), "Time", kRunTime);
  addColumn(GTK_TREE_VIEW(runView), "Action", kRunAction);
  addColumn(GTK_TREE_VIEW(runView), "Result", kRunResult);
  addColumn(GTK_TREE_VIEW(runView), "Output", kRunOutput);
  gtk_accessible_update_property(GTK_ACCESSIBLE(runView), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Recent runs", -1);
  gtk_box_append(GTK_BOX(box), scrolled(runView, 130));
}

bool SettingsWindow::present() {
  if (window_ == nullptr) build();
  refresh();
  gtk_window_present(window_);
  return true;
}

void SettingsWindow::refresh() {
  if (window_ == nullptr) return;
  showCheck();
  showPublishedMenu();
  showRecentRuns();
}

void SettingsWindow::showCheck() {
  std::string bytes;
  std::string text;
  if (platform::Status status = readUserFile(places_.userFile, &bytes); !status.ok()) {
    text = status.message() + (status.IsNotFound() ? ". Edit makes a first one." : "");
  } else {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto symbols = linuxplatform::makeSymbolImages(places_.environment);
    std::ostringstream report;
    writeUserFileReport(checkUserFile({data, bytes.size()}, symbols.get()), {data, bytes.size()},
                        places_.userFile, report);
    text = report.str();
  }
  gtk_text_buffer_set_text(check_, text.c_str(), -1);
}

void SettingsWindow::showPublishedMenu() {
  gtk_tree_store_clear(menu_);
  auto domain = linuxplatform::makePreferences(places_.environment)->suite(config::kSharedDomain);
  std::optional<platform::Data> data;
  if (domain) data = domain->dataForKey(config::kMenuKey);
  std::vector<config::Item> items = RavelNookFinderSync::builtInList();
  if (!data) {
    gtk_label_set_text(menuNote_, "Nothing is published: the menu shows its built-in entry.");
  } else if (auto decoded = config::decodeItemList(*data); !decoded) {
    gtk_label_set_text(menuNote_,
                       "What is published is not valid: the menu shows its built-in entry.");
  } else {
    items = std::move(decoded).value();
    gtk_label_set_text(menuNote_, items.empty() ? "An empty menu is published: no entries at all."
                                                : "As the file manager's menu shows it:");
  }
  addItems(menu_, nullptr, items);
}

void SettingsWindow::showRecentRuns() {
  gtk_list_store_clear(runs_);
  const std::vector<RunRecord> runs = RunLogFile(places_.stateFolder).recent();
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    GtkTreeIter row;
    gtk_list_store_append(runs_, &row);
    const std::string output = run->output.substr(0, run->output.find('\n'));
    g_autofree char* valid = g_utf8_make_valid(output.c_str(), -1);
    gtk_list_store_set(runs_, &row, kRunTime, run->time.c_str(), kRunAction, run->action.c_str(),
                       kRunResult, run->result.c_str(), kRunOutput, valid, -1);
  }
}

void SettingsWindow::say(const std::string& message) {
  if (window_ != nullptr) gtk_label_set_text(status_, message.c_str());
}

void SettingsWindow::edit() {
  const std::string folder = places_.userFile.substr(0, places_.userFile.rfind('/'));
  if (::access(places_.userFile.c_str(), F_OK) != 0) {
    // A first file to start from, never over one that exists.
    platform::Status made = defaultstool::makeFolders(folder);
    if (made.ok()) {
      made = defaultstool::replaceFileAtomically(folder, places_.userFile, starterUserFile(), 0644);
    }
    if (!made.ok()) return say("Cannot create " + places_.userFile + ": " + made.message());
  }
  g_autofree char* uri = g_filename_to_uri(places_.userFile.c_str(), nullptr, nullptr);
  GdkAppLaunchContext* context =
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window_)));
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context), nullptr, onEditOpened,
                                          this);
  g_object_unref(context);
  say("Opened " + places_.userFile + " in the default editor; publish it when it is saved.");
  refresh();
}

void SettingsWindow::publish() {
  std::string bytes;
  if (platform::Status status = readUserFile(places_.userFile, &bytes); !status.ok()) {
    return say("Not published: " + status.message());
  }
  auto symbols = linuxplatform::makeSymbolImages(places_.environment);
  const PublishOutcome outcome =
      publishUserFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                      places_.userFile, places_.environment.defaultsFolder(), symbols.get());
  refresh();
  if (!outcome.problem.empty()) return say("Not published: " + outcome.problem);
  say(outcome.published ? std::string("Published.") +
                              (outcome.tokenCreated ? " A link token was made." : "")
                        : "Not published: see the check below.");
}

void SettingsWindow::renewToken() {
  const platform::Status status = companion::renewToken(places_.environment.defaultsFolder());
  say(status.ok() ? "A new link token is published; links made with the old one are refused."
                  : "No new token: " + status.message());
}

}  // namespace ravelnook::companion
