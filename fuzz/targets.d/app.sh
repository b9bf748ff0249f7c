# Targets that drive whole routines on an App: the program's sources (all but
# main() and the curses backend) and the scripted terminal of the tests, compiled
# once into an archive with the fuzzing instrumentation.
app_objs="$root/build-fuzz-obj"
mkdir -p "$app_objs"
# The version header CMake would generate, with project()'s version.
mkdir -p "$app_objs/generated"
version=$(sed -n 's/^project(tagger VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
sed "s/@PROJECT_VERSION@/$version/" "$root/cmake/version.hpp.in" >"$app_objs/generated/tagger_version.hpp"
app_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -I"$root/src" -I"$root/tests"
  -I"$app_objs/generated")
app_pids=()
rm -f "$app_objs"/*.o "$app_objs"/libapp.a
while IFS= read -r src; do
  # The proof renderer is a program of its own (and needs cairo).
  case "$src" in */src/main.cpp | */src/platform/curses_terminal.cpp | */src/proof/*) continue ;; esac
  obj="$app_objs/$(echo "${src#"$root"/}" | tr / _).o"
  clang++ "${app_flags[@]}" -c "$src" -o "$obj" &
  app_pids+=($!)
done < <(find "$root/src" "$root/tests/support" -name '*.cpp' | sort)
for pid in "${app_pids[@]}"; do wait "$pid"; done
ar rcs "$app_objs/libapp.a" "$app_objs"/*.o

build check_number "$here/check_number_fuzz.cpp" "$app_objs/libapp.a"
build review "$here/review_fuzz.cpp" -I"$root/tests" "$app_objs/libapp.a"
build batch "$here/batch_fuzz.cpp" -I"$root/tests" "$app_objs/libapp.a"
build channel_faults "$here/channel_faults_fuzz.cpp" -I"$root/tests" "$app_objs/libapp.a"
