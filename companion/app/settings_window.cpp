/*
 * Shows the menu file's check, the published menu and the recent runs in one GTK window, and
 * offers buttons that edit, publish, renew the token or reload. The window is built on the first
 * present() and again after it was closed. refresh() fills the three sections anew from disk each
 * time, so nothing shown is cached between calls. Results of the buttons go through say() to a
 * status line that refresh() leaves alone. Everything depends on window_ being non-null while the
 * widgets are touched.
 */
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

// The widths of the columns of a list, in characters; the first takes the rest.
constexpr int kMenuColumns[] = {0, 18, 20};
// A width of 0 marks the column that takes the rest, which here is the last one, Output.
constexpr int kRunColumns[] = {21, 18, 20, 0};

GtkWidget* heading(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_widget_add_css_class(label, "heading");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_margin_top(label, 6);
  return label;
}

// The height is only a minimum: each scrolled area also expands, so the sections share the extra
// space when the window grows.
GtkWidget* scrolled(GtkWidget* child, int height) {
  GtkWidget* window = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(window), child);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(window), height);
  gtk_widget_set_vexpand(window, TRUE);
  return window;
}

// The swapped connection passes self as the handler's first argument, which is why the handlers
// can be plain functions of a SettingsWindow pointer. self must outlive the button; the destructor
// sees to that by destroying the window.
GtkWidget* button(const char* label, GCallback clicked, SettingsWindow* self) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  g_signal_connect_swapped(widget, "clicked", clicked, self);
  return widget;
}

GtkWidget* cell(const std::string& text, int widthChars, bool dim = false) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  // Setting the minimum and the maximum to the same number keeps a column equally wide in every
  // row, although each row is a separate box; longer text ends in an ellipsis. With 0 the cell
  // expands instead.
  if (widthChars > 0) {
    gtk_label_set_width_chars(GTK_LABEL(label), widthChars);
    gtk_label_set_max_width_chars(GTK_LABEL(label), widthChars);
  } else {
    gtk_widget_set_hexpand(label, TRUE);
  }
  if (dim) gtk_widget_add_css_class(label, "dim-label");
  return label;
}

// One line of a list: `texts` in columns of `widths`, after `lead` (an
// icon, or nothing) indented by `indent` pixels.
GtkWidget* listRow(GtkWidget* lead, int indent, const std::vector<std::string>& texts,
                   const int* widths, bool heading = false) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_start(row, 6 + indent);
  gtk_widget_set_margin_end(row, 6);
  gtk_widget_set_margin_top(row, 2);
  gtk_widget_set_margin_bottom(row, 2);
  if (lead != nullptr) gtk_box_append(GTK_BOX(row), lead);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // In an ordinary row only the first column keeps the full text colour; in a heading row every
    // column is dimmed.
    gtk_box_append(GTK_BOX(row), cell(texts[i], widths[i], heading || i > 0));
  }
  return row;
}

// As wide as an entry's icon, for the heading above them.
GtkWidget* iconSpace() {
  GtkWidget* space = gtk_image_new();
  gtk_widget_set_size_request(space, 16, 16);
  return space;
}

void clearList(GtkListBox* list) {
  // Asks for the first child again after each removal, since the removed row can no longer lead to
  // its sibling.
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(list))) {
    gtk_list_box_remove(list, child);
  }
}

// The theme icon that draws `symbol`, as the extension's menu shows it.
std::string iconFor(const std::optional<std::string>& symbol) {
  if (!symbol) return {};
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  // The names are tried in order and the first one the current theme has wins; a symbol with no
  // match gets the image-missing icon.
  for (const std::string& name : linuxplatform::iconNamesForSymbol(*symbol)) {
    if (gtk_icon_theme_has_icon(theme, name.c_str())) return name;
  }
  return "image-missing";
}

// The entries at every depth, each indented under its submenu, with the
// icon its symbol shows in the menu.
void addItems(GtkListBox* list, const std::vector<config::Item>& items, int depth) {
  for (const config::Item& item : items) {
    // A title of a single "-" stands for a separator, which is listed as a text row like the
    // others.
    const bool separator = item.title == "-";
    GtkWidget* icon = gtk_image_new_from_icon_name(iconFor(item.symbol).c_str());
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 16);
    gtk_widget_set_size_request(icon, 16, 16);
    const std::string title = separator ? "——— separator ———" : item.title;
    // Having children decides the label, so an item with both children and an action reads
    // "submenu".
    const std::string action = item.children ? "submenu" : item.action.value_or("");
    gtk_list_box_append(
        list,
        listRow(icon, depth * 24,
                {title, action, item.onBackground ? "items and background" : "selected items"},
                kMenuColumns));
    // Recursing right after the parent's row is appended keeps a submenu's entries directly below
    // it.
    if (item.children) addItems(list, *item.children, depth + 1);
  }
}

// Runs from the main loop once the launch has finished or failed, and replaces edit()'s "Opened"
// message on failure. The SettingsWindow must still exist by then, but its window may be closed,
// as say() then does nothing.
void onEditOpened(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    static_cast<SettingsWindow*>(data)->say("No editor opened the file: " +
                                            std::string(error->message));
  }
}

}  // namespace

SettingsWindow::~SettingsWindow() {
  // window_ is already null when the user closed the window, so it is not destroyed twice.
  if (window_ != nullptr) gtk_window_destroy(window_);
}

void SettingsWindow::build() {
  window_ = GTK_WINDOW(gtk_application_window_new(application_));
  gtk_window_set_title(window_, "RavelNook Settings");
  gtk_window_set_default_size(window_, 760, 780);
  // GObject sets window_ to null when the window goes away, which makes the next present() build a
  // new one. The other widget pointers are not cleared, so they may be used only while window_ is
  // non-null.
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
  GtkWidget* edit = button("Edit", G_CALLBACK(+[](SettingsWindow* s) { s->edit(); }), this);
  gtk_box_append(GTK_BOX(buttons), edit);
  gtk_box_append(GTK_BOX(buttons),
                 button("Publish", G_CALLBACK(+[](SettingsWindow* s) { s->publish(); }), this));
  gtk_box_append(
      GTK_BOX(buttons),
      button("New Link Token", G_CALLBACK(+[](SettingsWindow* s) { s->renewToken(); }), this));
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
  // The buffer belongs to the text view and lives as long as it does; no reference is taken here.
  check_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(report));
  gtk_box_append(GTK_BOX(box), scrolled(report, 100));

  gtk_box_append(GTK_BOX(box), heading("Published menu"));
  menuNote_ = GTK_LABEL(gtk_label_new(""));
  gtk_label_set_xalign(menuNote_, 0);
  gtk_label_set_wrap(menuNote_, TRUE);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(menuNote_));
  // The heading row stands outside the scrolled list, so it stays in view while the entries move.
  // iconSpace() fills the place of the entries' icons, which keeps the titles under "Entry".
  gtk_box_append(GTK_BOX(box),
                 listRow(iconSpace(), 0, {"Entry", "Action", "Shown for"}, kMenuColumns, true));
  menu_ = GTK_LIST_BOX(gtk_list_box_new());
  gtk_list_box_set_selection_mode(menu_, GTK_SELECTION_NONE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(menu_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Published menu", -1);
  gtk_box_append(GTK_BOX(box), scrolled(GTK_WIDGET(menu_), 200));

  gtk_box_append(GTK_BOX(box), heading("Recent runs"));
  gtk_box_append(GTK_BOX(box),
                 listRow(nullptr, 0, {"Time", "Action", "Result", "Output"}, kRunColumns, true));
  runs_ = GTK_LIST_BOX(gtk_list_box_new());
  gtk_list_box_set_selection_mode(runs_, GTK_SELECTION_NONE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(runs_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Recent runs", -1);
  gtk_box_append(GTK_BOX(box), scrolled(GTK_WIDGET(runs_), 130));
  // The selectable path label comes before the buttons in the focus order, so without this line it
  // could take the initial focus.
  gtk_window_set_focus(window_, edit);
}

// Returns true because a window can be shown; the application reports a missing display when a
// presenter returns false. Filling the sections before presenting means a reopened window starts
// with current contents.
bool SettingsWindow::present() {
  if (window_ == nullptr) build();
  refresh();
  gtk_window_present(window_);
  return true;
}

void SettingsWindow::refresh() {
  // The sections write to widgets that exist only with the window, so this check guards all three.
  if (window_ == nullptr) return;
  showCheck();
  showPublishedMenu();
  showRecentRuns();
}

void SettingsWindow::showCheck() {
  std::string bytes;
  std::string text;
  if (platform::Status status = readUserFile(places_.userFile, &bytes); !status.ok()) {
    // Only a missing file gets the hint about Edit, because edit() creates a file only when none
    // exists; other read errors are shown as they are.
    text = status.message() + (status.isNotFound() ? ". Edit makes a first one." : "");
  } else {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto symbols = linuxplatform::makeSymbolImages(places_.environment);
    std::ostringstream report;
    // The same check that decides publishing is only reported here; nothing is written to the
    // preference domain.
    writeUserFileReport(checkUserFile({data, bytes.size()}, symbols.get()), {data, bytes.size()},
                        places_.userFile, report);
    text = report.str();
  }
  gtk_text_buffer_set_text(check_, text.c_str(), -1);
}

// Reads the preference domain, not the user's file, so edits that are saved but not published do
// not appear in this list.
void SettingsWindow::showPublishedMenu() {
  clearList(menu_);
  auto domain = linuxplatform::makePreferences(places_.environment)->suite(config::kSharedDomain);
  std::optional<platform::Data> data;
  if (domain) data = domain->dataForKey(config::kMenuKey);
  // The built-in list is the starting value and stays when there is no data or the data cannot be
  // decoded. A valid but empty list replaces it, so an empty published menu shows no rows.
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
  addItems(menu_, items, 0);
}

void SettingsWindow::showRecentRuns() {
  clearList(runs_);
  const std::vector<RunRecord> runs = RunLogFile(places_.stateFolder).recent();
  if (runs.empty()) {
    // Skipping three widths leaves the 0 at the end, so this single text gets the whole row
    // instead of the 21 characters of the time column.
    gtk_list_box_append(runs_, listRow(nullptr, 0, {"Nothing has run yet."}, kRunColumns + 3));
  }
  // Walks the records backwards, so the last one that recent() returns becomes the top row.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    g_autofree char* output =
        g_utf8_make_valid(run->output.substr(0, run->output.find('\n')).c_str(), -1);
    gtk_list_box_append(
        runs_, listRow(nullptr, 0, {run->time, run->action, run->result, output}, kRunColumns));
  }
}

void SettingsWindow::say(const std::string& message) {
  // A message that arrives after the window was closed is dropped, since status_ went with the
  // window.
  if (window_ != nullptr) gtk_label_set_text(status_, message.c_str());
}

void SettingsWindow::edit() {
  const std::string folder = places_.userFile.substr(0, places_.userFile.rfind('/'));
  // Tests only that the path exists, so a file that cannot be read is still left as it is and
  // handed to the editor.
  if (::access(places_.userFile.c_str(), F_OK) != 0) {
    // A first file to start from, never over one that exists.
    platform::Status made = defaultstool::makeFolders(folder);
    if (made.ok()) {
      made = defaultstool::replaceFileAtomically(folder, places_.userFile, starterUserFile(), 0644);
    }
    // made holds the first failure: when the folders cannot be made, the write is not tried and
    // their message is the one shown.
    if (!made.ok()) return say("Cannot create " + places_.userFile + ": " + made.message());
  }
  // The conversion needs an absolute path and escapes characters that a URI cannot hold, such as
  // spaces.
  g_autofree char* uri = g_filename_to_uri(places_.userFile.c_str(), nullptr, nullptr);
  g_autoptr(GdkAppLaunchContext) context =
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window_)));
  // The call returns before the editor has started, so the message below is set first and
  // onEditOpened() can still overwrite it.
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context), nullptr, onEditOpened,
                                          this);
  say("Opened " + places_.userFile + " in the default editor; publish it when it is saved.");
  // Shows the check of a starter file that was just written, in place of the report that no file
  // was found.
  refresh();
}

void SettingsWindow::publish() {
  std::string bytes;
  if (platform::Status status = readUserFile(places_.userFile, &bytes); !status.ok()) {
    // Nothing was read, so this returns before refresh() and leaves the sections as they were.
    return say("Not published: " + status.message());
  }
  auto symbols = linuxplatform::makeSymbolImages(places_.environment);
  const PublishOutcome outcome =
      publishUserFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                      places_.userFile, places_.environment.defaultsFolder(), symbols.get());
  // Refreshes on success and on failure alike: the menu list then shows what is really published,
  // and the Check section holds the report that the last message below points to.
  refresh();
  if (!outcome.problem.empty()) return say("Not published: " + outcome.problem);
  say(outcome.published
          ? std::string("Published.") + (outcome.tokenCreated ? " A link token was made." : "")
          : "Not published: see the check below.");
}

void SettingsWindow::renewToken() {
  // The qualifier is needed because the member function of the same name hides the free function.
  // No refresh follows, as none of the three sections shows the token.
  const platform::Status status = companion::renewToken(places_.environment.defaultsFolder());
  say(status.ok() ? "A new link token is published; links made with the old one are refused."
                  : "No new token: " + status.message());
}

}  // namespace ravelnook::companion
