#!/usr/bin/env bash
# scripts/run's steps before the system starts: the package check, the configure
# and the build. A copy of the script runs in a scratch tree where cmake and
# scripts/setup are stand-ins that record their calls, and the stand-in server
# fails at once, so every run ends right after its build.
set -euo pipefail
run_script="$1"

top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/scripts" "$top/bin" "$top/build/default/devserver"
cp "$run_script" "$top/scripts/run"
touch "$top/CMakeLists.txt" "$top/CMakePresets.json"
calls="$top/calls"
export CALLS="$calls" OUT="$top/out"

cat >"$top/scripts/setup" <<'EOF'
#!/usr/bin/env bash
echo setup >>"$CALLS"
[ -z "${SETUP_FAILS:-}" ] || { echo "apt-get: no network" >&2; exit 100; }
EOF

cat >"$top/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
if [ "$1" = --preset ]; then
  echo "-- Configuring done"
  if [ -n "${CONFIGURE_FAILS:-}" ]; then
    echo "CMake Error at CMakeLists.txt:3 (find_package): no Qt6" >&2
    exit 1
  fi
  # Like CMake, an unchanged cache is left as it is.
  [ -f build/default/CMakeCache.txt ] || echo cache >build/default/CMakeCache.txt
  echo rules >build/default/build.ninja
  exit 0
fi
echo "NINJA_STATUS=$NINJA_STATUS" >>"$CALLS"
case "${BUILD:-nothing}" in
  nothing) echo "ninja: no work to do." ;;
  steps)
    printf '%s\n' "[1/2] Building CXX object a.o" "a.cpp:7:3: warning: unused variable 'x'"
    # The progress is shown while the build runs, not when it ends.
    for _ in $(seq 100); do
      grep -qF "[1/2]" "$OUT" && break
      sleep 0.1
    done
    grep -qF "[1/2]" "$OUT" || echo "progress not shown during the build" >>"$CALLS"
    echo "[2/2] Linking CXX executable center/player" ;;
  broken)
    printf '%s\n' "[1/3] Building CXX object a.o" "a.cpp:7:3: warning: unused variable 'x'" \
      "[2/3] Building CXX object b.o" "FAILED: b.o" "c++ -c b.cpp -o b.o" "b.cpp:1:1: error: 'y' was not declared" \
      "ninja: build stopped: subcommand failed."
    exit 1 ;;
  regenerate_broken)
    printf '%s\n' "[1/1] Re-running CMake..." "CMake Error at tests/CMakeLists.txt:2 (add_subdirectory): no such folder" \
      "-- Configuring incomplete, errors occurred!" "FAILED: build.ninja" "cmake --regenerate-during-build" \
      "ninja: error: rebuilding 'build.ninja': subcommand failed"
    exit 1 ;;
  refused) echo "Error: could not load cache" >&2; exit 1 ;;
esac
EOF

# The stand-in server: says it ran, then fails, which ends the run.
cat >"$top/build/default/devserver/devserver" <<'EOF'
#!/usr/bin/env bash
echo devserver >>"$CALLS"
exit 1
EOF
chmod +x "$top/scripts/run" "$top/scripts/setup" "$top/bin/cmake" "$top/build/default/devserver/devserver"

failures=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- output:" >&2
  cat "$top/out" >&2
  echo "--- calls:" >&2
  cat "$calls" >&2
  failures=$((failures + 1))
}
# run NAME [VAR=value...]: one scripts/run with a display, so no Xvfb is asked for.
run() {
  case_name="$1"
  shift
  : >"$calls"
  status=0
  (cd "$top" && env PATH="$top/bin:$PATH" DISPLAY=:99 "$@" scripts/run) >"$top/out" 2>&1 </dev/null || status=$?
}
expect_calls() {
  local want
  want="$(printf '%s\n' "$@")"
  [ "$(grep -v '^NINJA_STATUS=' "$calls")" = "$want" ] || fail "calls differ from: $*"
}
shows() { grep -qF -- "$1" "$top/out" || fail "does not show: $1"; }
hides() { ! grep -qF -- "$1" "$top/out" || fail "shows: $1"; }
build_call="cmake --build --preset run -j $(nproc)"

# A fresh tree: packages, configure, then the build with its progress; the
# warning stays in the build's log.
run fresh BUILD=steps
expect_calls setup "cmake --preset default" "$build_call" devserver
shows "Configuring the build"
shows "Building the player, the launcher and the stand-in server (the first build takes a few minutes)…"
shows "[1/2] Building CXX object a.o"
shows "[2/2] Linking CXX executable center/player"
hides "unused variable"
shows "Compiler warnings: 1"
grep -qF "unused variable 'x'" "$top/build/default/build.log" || fail "the warning is not in build.log"
grep -qxF "NINJA_STATUS=[%f/%t] " "$calls" || fail "ninja's progress format is not set"
shows "The stand-in server did not start"

# A warm run: no package check, no configure, nothing to build and nothing said about it.
run warm
expect_calls "$build_call" devserver
hides "Configuring"
hides "Building"
hides "ninja"

# Newer presets configure again, once; the packages are not checked again.
presets_changed() {
  find "$top/build" -exec touch -d '-1 hour' {} +
  touch "$top/CMakePresets.json"
}
presets_changed
run presets_changed
expect_calls "cmake --preset default" "$build_call" devserver
run presets_unchanged
expect_calls "$build_call" devserver

# A changed scripts/setup checks the packages again; one that fails stops the run
# and is tried again the next time.
echo "# one more package" >>"$top/scripts/setup"
run setup_fails SETUP_FAILS=1
[ "$status" -ne 0 ] || fail "the run went on after scripts/setup failed"
expect_calls setup
run setup_changed
expect_calls setup "$build_call" devserver
run setup_unchanged
expect_calls "$build_call" devserver

# A failed build shows the failed step's messages, not the others' warnings, and
# starts nothing.
run build_fails BUILD=broken
[ "$status" -ne 0 ] || fail "a failed build ended the run with status 0"
expect_calls "$build_call"
shows "Building the player, the launcher and the stand-in server…"
hides "first build"
shows "FAILED: b.o"
shows "b.cpp:1:1: error: 'y' was not declared"
shows "ninja: build stopped: subcommand failed."
shows "The build failed"
hides "unused variable"

# CMake re-run by ninja says why it failed before ninja says that it did.
run regenerate_fails BUILD=regenerate_broken
[ "$status" -ne 0 ] || fail "a failed re-configure ended the run with status 0"
shows "CMake Error at tests/CMakeLists.txt:2"
shows "FAILED: build.ninja"

# A build CMake refuses to start says why.
run build_refused BUILD=refused
[ "$status" -ne 0 ] || fail "a refused build ended the run with status 0"
shows "Error: could not load cache"

# A failed configure shows what CMake said and builds nothing; the next run
# configures again, in a fresh tree and after the presets changed.
for before in "rm $top/build/default/build.ninja" presets_changed; do
  $before
  run "configure_fails after $before" CONFIGURE_FAILS=1
  [ "$status" -ne 0 ] || fail "a failed configure ended the run with status 0"
  expect_calls "cmake --preset default"
  shows "CMake Error at CMakeLists.txt:3"
  run "configure_again after $before" BUILD=steps
  expect_calls "cmake --preset default" "$build_call" devserver
done

[ "$failures" -eq 0 ] || { echo "$failures failed checks" >&2; exit 1; }
echo "all checks passed"
