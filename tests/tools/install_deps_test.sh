#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/install-deps on a made-up machine: a PATH of stand-ins for id, sudo
# and apt-get that log how they were called, without the build tools. As a
# user it installs through sudo with one printed line; as root directly;
# without sudo it prints the line to run and fails; with everything there it
# prints and runs nothing.
#   install_deps_test.sh REPOSITORY
set -euo pipefail
tool="$1/tools/install-deps"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
for c in sort env; do ln -s "$(command -v "$c")" "$bin/$c"; done
stand_in() { printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stand_in apt-get 'echo "apt-get $*" >>"$LOG"'
stand_in id 'echo "${UID_OF_TEST:-1000}"'
stand_in sudo 'echo "sudo $1" >>"$LOG"; "$@"'

failures=0
check() {  # NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
run() {  # runs the tool for task "run"; stdout+stderr, then the log
  : >"$work/log"
  local status=0
  out=$(env -i PATH="$bin" LOG="$work/log" UID_OF_TEST="$1" /bin/bash "$tool" run 2>&1) || status=$?
  printf '%s\n' "$out"
  [ "$status" -eq 0 ] || echo "exit $status"
  cat "$work/log"
}

line='install-deps: apt-get install cmake g++ ninja-build pkg-config'
check "as a user, through sudo" "$line
sudo env
apt-get update -qq
sudo env
apt-get install -y -qq --no-install-recommends cmake g++ ninja-build pkg-config" "$(run 1000)"
check "as root, directly" "$line
apt-get update -qq
apt-get install -y -qq --no-install-recommends cmake g++ ninja-build pkg-config" "$(run 0)"
rm "$bin/sudo"
check "as a user without sudo" "install-deps: this machine lacks cmake g++ ninja-build pkg-config; as root, run:
  apt-get install cmake g++ ninja-build pkg-config
exit 1" "$(run 1000)"
for c in cmake ninja g++ pkg-config; do stand_in "$c" true; done
# Only a machine with the ncurses and libcups headers has everything "run" needs.
if [ -f /usr/include/ncursesw/curses.h ] && [ -f /usr/include/cups/cups.h ]; then
  check "with everything there" "" "$(run 1000)"
fi
[ "$failures" -eq 0 ]
