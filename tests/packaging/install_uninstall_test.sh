#!/usr/bin/env bash
# scripts/install into a DESTDIR puts every part where the layout says, and
# scripts/uninstall takes all of it away again, folders included.
#   install_uninstall_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$destdir "$source_dir/scripts/install" "$build" >/dev/null
root=$destdir$prefix
for f in bin/ravelnook-host bin/ravelnook-defaults bin/ravelnook-menu \
         libexec/ravelnook/RavelNookFinder libexec/ravelnook/Info.plist \
         libexec/ravelnook/RavelNookFinder.entitlements \
         "$libdir/ravelnook/libRavelNookExtensionKit.so" \
         share/man/man1/ravelnook-host.1 share/bash-completion/completions/ravelnook-host \
         share/ravelnook/install-manifest.txt; do
  [ -e "$root/$f" ] || fail "$prefix/$f was not installed"
done
# The commands are real files, not links into a private folder.
[ ! -L "$root/bin/ravelnook-host" ] || fail "bin/ravelnook-host is a link"
# Installed programs are stripped.
if readelf -S "$root/bin/ravelnook-host" | grep -q '\.debug_info'; then fail "ravelnook-host is not stripped"; fi
# The bundle files are data, not programs.
[ ! -x "$root/libexec/ravelnook/Info.plist" ] || fail "Info.plist is executable"
# Nothing of root's is left in the build folder beyond cmake's own manifest.
DESTDIR=$destdir "$source_dir/scripts/uninstall" "$prefix" >/dev/null
left=$(find "$destdir" -mindepth 1)
[ -z "$left" ] || fail "uninstall left: $left"
# Asked again, it says there is nothing to remove, and fails.
if DESTDIR=$destdir "$source_dir/scripts/uninstall" "$prefix" 2>/dev/null; then fail "a second uninstall succeeded"; fi
# A prefix the build was not made for is refused with the fix.
message=$(DESTDIR=$destdir "$source_dir/scripts/install" "$build" /elsewhere 2>&1) && fail "another prefix was accepted"
grep -q "make build PREFIX=/elsewhere" <<<"$message" || fail "unhelpful message: $message"
echo "install and uninstall: ok"
