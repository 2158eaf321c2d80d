# The set-up every scripts/e2e.d driver shares; sourced by the driver, which
# scripts/e2e runs with E2E_* in its environment (see scripts/e2e).
#
# It gives a driver: a private desktop (home, configuration, a published
# menu, a stub application registered for ravelnook: links), a private
# session bus whose only service is the accessibility bus, the module of a
# file manager shown in that file manager's module folder, and helpers to
# drive the display, read menus through AT-SPI and check links. Everything a
# driver starts or mounts is stopped or unmounted when it exits.
set -euo pipefail

out=$E2E_OUT
tmp=$E2E_TMP
python=/usr/bin/python3 # the system one, which has the GObject bindings
atspi_tool="$E2E_SOURCE/tests/e2e/atspi_menu.py"
rm -rf "$out"
mkdir -p "$out"

e2e_pids=()
e2e_mounts=()
e2e_cleanup() {
  local status=$? i
  for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do kill "${e2e_pids[i]}" 2>/dev/null || true; done
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for ((i = ${#e2e_mounts[@]} - 1; i >= 0; i--)); do umount "${e2e_mounts[i]}" 2>/dev/null || true; done
  exit "$status"
}
trap e2e_cleanup EXIT

step() { echo "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# Skips the driver when a program it runs is not installed.
e2e_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}

# Makes the file manager load our module: e2e_module FILE PKG_CONFIG_NAME VARIABLE CACHE_ENTRY
# From a build folder, the module `make install` staged (into the folder its
# CMake cache entry names) is made the only file of the file manager's module
# folder (from its pkg-config file), for this namespace only: bind-mounted
# over it, or, where the folder does not exist yet, overlaid onto the nearest
# folder that does. With --installed, the module must already be there.
e2e_module() {
  local file=$1 package=$2 variable=$3 entry=$4 dir installed
  if [ "$E2E_MODE" = installed ]; then
    # An installed system has no development files to ask: the module is
    # wherever its package put it. Each module is a package of its own: one
    # not installed is not tested.
    installed=$(find /usr/lib /usr/local/lib -name "$file" 2>/dev/null | head -n1)
    [ -n "$installed" ] || skip "$file is not installed"
    return
  fi
  dir=$(pkg-config --variable="$variable" "$package") || skip "$package is not installed"
  [ -n "$dir" ] || skip "$package names no module folder"
  installed=$(sed -n "s/^$entry:[A-Z]*=//p" "$E2E_BUILD/CMakeCache.txt")
  # Its development files are installed (pkg-config found them above), so
  # the build must have made the module.
  [ -n "$installed" ] || fail "this build has no $entry: the module was not built although $package is installed"
  [ -f "$E2E_STAGE$installed/$file" ] || fail "make install put no $file into $installed"
  local lower=$dir
  while [ ! -d "$lower" ]; do lower=$(dirname "$lower"); done
  if [ "$lower" = "$dir" ]; then
    mkdir -p "$tmp/modules"
    cp "$E2E_STAGE$installed/$file" "$tmp/modules/"
    mount --bind "$tmp/modules" "$dir"
  else
    mkdir -p "$tmp/upper/${dir#"$lower"/}" "$tmp/overlay-work"
    cp "$E2E_STAGE$installed/$file" "$tmp/upper/${dir#"$lower"/}/"
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$tmp/upper,workdir=$tmp/overlay-work" "$lower"
    dir=$lower
  fi
  e2e_mounts+=("$dir")
}

# The private desktop (the paths are set at once, the files made by
# e2e_desktop): $home with $folder (Pictures, holding photo.jpg), the
# published menu and link token, and the stub handler for ravelnook: links.
# The stub notes each link as "raised LINK" when the launch asked for the
# application to come to the front (it then carries a startup-notification
# ID) and " LINK" when not.
home="$tmp/home"
config="$home/.config"
data="$home/.local/share"
runtime="$tmp/runtime"
folder="$home/Pictures"
links="$tmp/links"
e2e_desktop() {
  mkdir -p "$config/gtk-3.0" "$data/applications" "$home/.cache" "$runtime"
  chmod 700 "$runtime"
  mkdir -p "$folder"
  printf 'x' >"$folder/photo.jpg"

  cat >"$tmp/link-stub" <<EOF
#!/bin/sh
printf '%s\n' "\${DESKTOP_STARTUP_ID:+raised} \$1" >>'$links'
EOF
  chmod +x "$tmp/link-stub"
  cat >"$data/applications/ravelnook-e2e-stub.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=RavelNook link stub
Exec=$tmp/link-stub %u
MimeType=x-scheme-handler/ravelnook;
NoDisplay=true
StartupNotify=true
EOF
  cat >"$config/mimeapps.list" <<EOF
[Default Applications]
x-scheme-handler/ravelnook=ravelnook-e2e-stub.desktop
EOF
  # What the Cinnamon, MATE and Xfce settings daemons publish: menus show
  # icons (GTK 3 alone does not draw them).
  printf '[Settings]\ngtk-menu-images=true\n' >"$config/gtk-3.0/settings.ini"

  cat >"$tmp/menu.json" <<'EOF'
[
  {"title": "Share_via link", "action": "shareLink", "symbol": "square.and.arrow.up", "onBackground": false},
  {"title": "-", "onBackground": false},
  {"title": "Only a label", "onBackground": false},
  {"title": "Image tools", "onBackground": false, "onlyKind": "image",
   "children": [{"title": "Rotate", "action": "rotate", "onBackground": false}]},
  {"title": "New note here", "action": "newNote", "onBackground": true},
  {"title": "-", "onBackground": true},
  {"title": "RavelNook Settings…", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
]
EOF
  XDG_CONFIG_HOME="$config" HOME="$home" "$E2E_DEFAULTS" write local.ravelnook ravelNookMenu -data-file "$tmp/menu.json"
  XDG_CONFIG_HOME="$config" HOME="$home" "$E2E_DEFAULTS" write local.ravelnook ravelNookLinkToken -string e2e-token
}

# A private session bus whose only activatable service is the accessibility
# bus, so that nothing else (gvfs, tracker, dconf) is started for the file
# manager; sets $session, the environment to run programs on the desktop.
e2e_bus() {
  mkdir -p "$tmp/services" "$tmp/bus-socket"
  grep -v '^SystemdService=' /usr/share/dbus-1/services/org.a11y.Bus.service >"$tmp/services/org.a11y.Bus.service"
  cat >"$tmp/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp/bus-socket</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  local desktop_env=(env -i PATH="/usr/sbin:/usr/bin:/sbin:/bin" LANG=C.UTF-8
    HOME="$home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" XDG_CACHE_HOME="$home/.cache"
    XDG_RUNTIME_DIR="$runtime" DISPLAY="$E2E_DISPLAY"
    GSETTINGS_BACKEND=memory GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix GSK_RENDERER=cairo)
  # The bus runs in the private desktop's environment, which the services it
  # starts inherit: the accessibility bus then makes its socket in the
  # private runtime folder, not in the home of whoever runs the test (where
  # every other run on the machine would make the same one).
  "${desktop_env[@]}" dbus-daemon --config-file="$tmp/session.conf" --nofork --print-address=3 \
    3>"$tmp/bus" >"$out/dbus.log" 2>&1 &
  e2e_pids+=($!)
  wait_for 10 test -s "$tmp/bus" || fail "the session bus did not start (see $out/dbus.log)"
  session=("${desktop_env[@]}" DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$tmp/bus")")
  if [ "$E2E_MODE" = build ]; then session+=(RAVELNOOK_EXTENSION="$E2E_EXTENSION"); fi
  # The accessibility bus is started on first use, which can take seconds on
  # a loaded machine; an AT-SPI client that asks meanwhile gives up (and
  # aborts). Started here, before anything needs it.
  wait_for 20 "${session[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus \
    /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"
}

# Starts a program on the desktop in the background: e2e_start LOG CMD...
e2e_start() {
  local log=$1
  shift
  "${session[@]}" "$@" >"$out/$log" 2>&1 &
  e2e_pids+=($!)
}

# The first visible window of an X class, within $2 seconds.
e2e_window() {
  local class=$1 seconds=$2 id deadline=$((SECONDS + $2))
  while [ $SECONDS -le $deadline ]; do
    id=$(DISPLAY="$E2E_DISPLAY" xdotool search --onlyvisible --class "$class" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}

x() { DISPLAY="$E2E_DISPLAY" xdotool "$@"; }
shot() { DISPLAY="$E2E_DISPLAY" import -window root "$out/$1.png"; }
# The AT-SPI tool (tests/e2e/atspi_menu.py) against application $app.
# A client that cannot register with the accessibility bus in time aborts
# (seen for a few seconds at a time on a loaded machine, while the registry
# is busy with the application): it is started again for up to 20 s.
menu() {
  local status=0 deadline=$((SECONDS + 20))
  while :; do
    "${session[@]}" "$python" "$atspi_tool" --app "$app" "$@" 2>"$tmp/atspi.err" && return 0
    status=$?
    if [ $status -lt 128 ] || [ $SECONDS -ge $deadline ]; then
      cat "$tmp/atspi.err" >&2
      return $status
    fi
    sleep 0.5
  done
}

# Opens the context menu with the keyboard and waits until it shows every
# given label; keeps its items as NAME.json and a screenshot NAME.png.
open_menu() {
  local name=$1
  shift
  x key shift+F10
  menu wait "$@" >"$out/$name.json" || { shot "$name-failed"; fail "the $name did not show $*"; }
  shot "$name"
}

link_count() { if [ -f "$links" ]; then wc -l <"$links"; else echo 0; fi; }
more_links_than() { [ "$(link_count)" -gt "$1" ]; }

# Activates an entry of the open menu and checks the one new line the stub
# wrote against the expected "raised LINK" or " LINK".
click() {
  local label=$1 expected=$2 before received
  before=$(link_count)
  menu activate "$label" || fail "could not activate $label"
  wait_for 10 more_links_than "$before" ||
    { shot click-failed; fail "no link reached the ravelnook: handler for $label"; }
  received=$(tail -n1 "$links")
  [ "$received" = "$expected" ] || fail "the handler received '$received', expected '$expected'"
  cp "$links" "$out/links.txt"
}

# Checks a JSON menu listing with a Python expression over `items`, a dict
# from each shown name to {"sensitive", "role", "icon"}.
check_items() {
  local file=$1 expression=$2 what=$3
  "$python" - "$file" "$expression" <<'EOF' || fail "$what (see $file)"
import json, sys
items = {i["name"]: i for i in json.load(open(sys.argv[1]))}
sys.exit(0 if eval(sys.argv[2]) else 1)
EOF
}
