# The run every GTK 3 file manager (Nemo, Caja, Thunar) gets; sourced by its
# driver after lib.bash, with
#   app        its name on the accessibility bus
#   class      its windows' X class
#   start      the command that opens a window on "$folder"
#   deselect   the keys that select nothing
#   separator  "toolkit" when it draws separator items, "stand-in" if not
# It reads the background menu, the selected file's menu and its submenu
# through AT-SPI, checks the separator and that entries with an image show
# one, keeps screenshots, and clicks one entry of each menu, checking the
# exact link the stub handler received.

e2e_module "$module_file" "$module_package" "$module_variable" "$module_cache_entry"
e2e_desktop
e2e_bus

step "starting $app in $folder"
e2e_start "$app.log" "${start[@]}"
window=$(e2e_window "$class" 20) || fail "no $app window appeared (see $out/$app.log)"
x windowfocus --sync "$window" 2>/dev/null || x windowactivate --sync "$window" 2>/dev/null || true
eval "$(x getwindowgeometry --shell "$window")"
# Menus open at the pointer: park it inside the window, over the file view.
x mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3))
sleep 0.5  # the view fills in; every menu below is waited for

# Whether the image area at the left of an entry holds a drawing: the
# standard deviation of its pixels, compared with an entry without image.
icon_spread() {
  local shot=$1 label=$2 bx by bw bh
  read -r bx by bw bh < <(menu where "$label") || return 1
  convert "$out/$shot.png" -crop "24x$((bh - 2))+$((bx + 2))+$((by + 1))" +repage \
    -colorspace Gray -format '%[fx:standard_deviation]' info:
}
check_icon() {
  local shot=$1 with=$2 without=$3 a b
  a=$(icon_spread "$shot" "$with") || fail "could not measure $with"
  b=$(icon_spread "$shot" "$without") || fail "could not measure $without"
  "$python" -c "import sys; sys.exit(0 if $a > 0.05 and $b < 0.02 else 1)" ||
    fail "$with shows no image in $shot.png (spread $a, against $b for $without)"
}

# Opens the menu of the selection: selects all first, retrying while the
# file manager has not taken the keys yet.
open_items_menu() {
  local name=$1 attempt
  shift
  for attempt in 1 2 3; do
    x key ctrl+a
    sleep 0.2
    x key shift+F10
    if menu wait "$@" >"$out/$name.json" 2>/dev/null; then shot "$name"; return; fi
    x key Escape
  done
  shot "$name-failed"
  fail "the $name did not show $*"
}
open_background_menu() {
  local name=$1
  shift
  x key Escape
  x key $deselect
  sleep 0.2
  open_menu "$name" "$@"
}

step "background menu"
open_background_menu background-menu "New note here" "RavelNook Settings…"
grep -q '"Share_via link"' "$out/background-menu.json" && fail "the background menu shows an entry for items only"
check_icon background-menu "RavelNook Settings…" "New note here"
# No file manager draws a separator item in its background menu (Nemo 5.6
# shows one as an empty row): a stand-in that reads as a separator.
"$python" - "$out/background-menu.json" <<'PY' || fail "no stand-in separator after New note here (see $out/background-menu.json)"
import json, sys
items = json.load(open(sys.argv[1]))
after = items[[i["name"] for i in items].index("New note here") + 1]
sys.exit(0 if after["role"] == "separator" and after["name"] == "separator" and not after["sensitive"] else 1)
PY
x key Escape

step "menu of the selected file"
open_items_menu items-menu "Share_via link" "Image tools" "Rotate" "New note here" "RavelNook Settings…"
check_items "$out/items-menu.json" 'items["Share_via link"]["sensitive"] and not items["Only a label"]["sensitive"] and items["Image tools"]["role"] == "menu" and items["Rotate"]["in"] == "Image tools"' \
  "an entry has the wrong sensitivity or the submenu is not one"
"$python" - "$out/items-menu.json" "$separator" <<'PY' || fail "no $separator separator after Share_via link (see $out/items-menu.json)"
import json, sys
items = json.load(open(sys.argv[1]))
after = items[[i["name"] for i in items].index("Share_via link") + 1]
if sys.argv[2] == "toolkit":
    ok = after["role"] == "separator"
else:  # an insensitive row that reads as a separator
    ok = after["role"] == "separator" and after["name"] == "separator" and not after["sensitive"]
sys.exit(0 if ok else 1)
PY
check_icon items-menu "Share_via link" "Image tools"
read -r bx by bw bh < <(menu where "Image tools")
x mousemove $((bx + bw / 2)) $((by + bh / 2))
menu opened "Image tools" || { shot items-submenu-failed; fail "the submenu did not open"; }
sleep 0.3
shot items-submenu
x key Escape Escape

step "activating an entry of the file's menu"
open_items_menu click-menu "Share_via link"
click "Share_via link" " ravelnook://click?action=shareLink&target=$folder&path=$folder/photo.jpg&token=e2e-token"
shot after-click

step "activating the settings entry of the background menu (brought to the front)"
open_background_menu settings-menu "RavelNook Settings…"
click "RavelNook Settings…" "raised ravelnook://click?action=openSettings&target=$folder&token=e2e-token"
step "passed"
