#!/usr/bin/env bash
# Every manual page renders without a warning from groff, and names every
# option its command's --help lists (so the two cannot drift apart).
#   manual_pages_test.sh BUILD_DIR COMMAND...
set -uo pipefail
build=$1; shift
failures=0
for command in "$@"; do
  page=$build/man/$command.1
  warnings=$(groff -Kutf-8 -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then echo "FAIL: $command.1: $warnings" >&2; failures=$((failures + 1)); fi
  [ -x "$build/bin/$command" ] || continue
  rendered=$(MANWIDTH=200 man -l -P cat "$page" 2>/dev/null)
  for option in $("$build/bin/$command" --help 2>&1 | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -q -- "$option" <<<"$rendered"; then
      echo "FAIL: $command --help lists $option, its manual page does not" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "manual pages: ok"
exit "$failures"
