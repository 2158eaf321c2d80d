// The settings window: the user's file and its check, the menu as it is
// published, the recent runs, and the buttons to edit, publish and make a
// new token.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "companion/core/seams.h"
#include "linux/platform/linux_platform.h"

namespace ravelnook::companion {

struct SettingsPlaces final {
  linuxplatform::Environment environment;
  std::string userFile;     // the menu file
  std::string stateFolder;  // where the recent runs are kept
};

class SettingsWindow final : public SettingsPresenter {
 public:
  SettingsWindow(GtkApplication* application, SettingsPlaces places)
      : application_(application), places_(std::move(places)) {}
  ~SettingsWindow() override;
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Builds the window when it is not open, reads everything it shows anew
  // and presents it (with the launch's activation token, which the
  // application has applied).
  bool present() override;

  void refresh();
  void edit();
  void publish();
  void renewToken();
  // Shows `message` under the buttons.
  void say(const std::string& message);

 private:
  void build();
  void showCheck();
  void showPublishedMenu();
  void showRecentRuns();

  GtkApplication* application_;
  SettingsPlaces places_;
  GtkWindow* window_ = nullptr;  // owned by the application while open
  GtkTextBuffer* check_ = nullptr;
  GtkListBox* menu_ = nullptr;
  GtkListBox* runs_ = nullptr;
  GtkLabel* status_ = nullptr;
  GtkLabel* menuNote_ = nullptr;
};

// A presenter for a process without a display: it shows nothing.
class NoSettingsWindow final : public SettingsPresenter {
 public:
  bool present() override { return false; }
};

}  // namespace ravelnook::companion
