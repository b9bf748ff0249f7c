#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/skipped-tests on the log of a real CTest run: tests that print what a
# skipped GoogleTest test prints (the reason after "Skipped"), a script whose
# last line is its skip, and tests that pass; the skips are
# counted by reason, in the order first seen, and the exit status says so.
#   skipped_tests_test.sh REPOSITORY
set -euo pipefail
tool="$1/tools/skipped-tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
skip() {  # what GoogleTest prints for a test skipped with a reason
  printf '[ RUN      ] %s\\n/src/t.cpp:9: Skipped\\n%s\\n[  SKIPPED ] %s (0 ms)\\n' "$1" "$2" "$1"
}
cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME Passes COMMAND printf "[       OK ] Passes\\\\n")
add_test(NAME DevOne COMMAND printf "$(skip DevOne 'cannot make a private /dev: unshare refused')")
add_test(NAME Disk COMMAND printf "$(skip Disk 'cannot mount a small tmpfs: unshare refused')")
add_test(NAME DevTwo COMMAND printf "$(skip DevTwo 'cannot make a private /dev: unshare refused')")
add_test(NAME Script COMMAND sh -c "echo checking; echo 'skipped: no tmux here'")
set_tests_properties(DevOne Disk DevTwo PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
set_tests_properties(Script PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
CMAKE
cmake -S "$work" -B "$work/build" >/dev/null
(cd "$work/build" && ctest >/dev/null 2>&1) || true

failures=0
check() {  # NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
status=0
got=$("$tool" "$work/build") || status=$?
check "counted by reason" "2 skipped: cannot make a private /dev: unshare refused
1 skipped: cannot mount a small tmpfs: unshare refused
1 skipped: skipped: no tmux here" "$got"
check "status with skips" 1 "$status"

(cd "$work/build" && ctest -R Passes >/dev/null)
status=0
got=$("$tool" "$work/build") || status=$?
check "nothing skipped" "" "$got"
check "status without skips" 0 "$status"

status=0
got=$("$tool" "$work/none" 2>&1) || status=$?
check "no log" "skipped-tests: no test log at $work/none/Testing/Temporary/LastTest.log (run ctest first)" "$got"
check "status without a log" 2 "$status"
[ "$failures" -eq 0 ] && echo "skipped-tests: every case as expected"
