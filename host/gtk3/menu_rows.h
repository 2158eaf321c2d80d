// Separator stand-ins for the GTK 3 file managers whose items cannot be
// separators (Caja, Thunar, and Nemo in its background menu): an insensitive
// row whose label is a line. The line is what sighted users see; a screen
// reader should hear "separator", not the line's characters read one by one,
// and no toolkit API gives an item an accessible name, so the rows the file
// manager makes are mended when they are shown. (Thunar 4.18 also ignores an
// item's "sensitive" property, which the mending restores for these rows.)
#pragma once

namespace ravelnook::gtk3 {

inline constexpr const char* kSeparatorLabel = "──────────";

// From now until stopMendingMenuRows(), in this process: every menu row
// labelled kSeparatorLabel is made insensitive and gets the accessible name
// "separator" and the separator role when it is shown. Idempotent; main
// thread only.
void mendMenuRows();
void stopMendingMenuRows();

}  // namespace ravelnook::gtk3
