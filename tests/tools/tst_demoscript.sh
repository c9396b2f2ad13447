#!/usr/bin/env bash
# Runs tools/demo.sh without a display in a copy of the scripts, against
# stand-ins for the package check, CMake, the built programs, the map script
# and Xvfb, and checks that it builds only the three programs it runs, that
# it reports the saved picture when the screenshot tool succeeds and fails
# without that report when the tool gives up; and that tools/build.sh still
# builds everything, passing CMake options on, when no target is named.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

copy=$work/repo
mkdir -p "$copy/tools" "$copy/build"
cp "$repo/tools/demo.sh" "$repo/tools/build.sh" "$repo/tools/install-deps.sh" "$copy/tools/"
cat >"$copy/tools/make-map.sh" <<'STUB'
#!/bin/sh
echo "make-map $*" >>"$LOG"
STUB

stubs=$work/bin
mkdir -p "$stubs"
# Every package is installed.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat >"$stubs/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$LOG"
STUB
cat >"$stubs/xvfb-run" <<'STUB'
#!/bin/sh
while [ "${1#-}" != "$1" ]; do
    [ "$1" = -s ] && shift
    shift
done
exec "$@"
STUB
cat >"$copy/build/possim" <<'STUB'
#!/bin/sh
echo "possim $*" >>"$LOG"
STUB
# Ends with SHOT_STATUS, saving the picture only on success, as the tool does.
cat >"$copy/build/coorpos-shot" <<'STUB'
#!/bin/sh
echo "coorpos-shot $*" >>"$LOG"
[ "$SHOT_STATUS" -eq 0 ] || { echo "coorpos-shot: no picture saved" >&2; exit "$SHOT_STATUS"; }
touch "$2"
STUB
chmod +x "$stubs"/* "$copy/tools/make-map.sh" "$copy/build"/*

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# run NAME SHOT-STATUS COMMAND...: the command's status into $status, its
# output into $work/NAME.out and the stand-ins' calls into $work/NAME.log.
run() {
    local name=$1 shot=$2
    shift 2
    : >"$work/$name.log"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$stubs:$PATH" LOG="$work/$name.log" \
        SHOT_STATUS="$shot" "$@" >"$work/$name.out" 2>&1 || status=$?
}

run saved 0 bash "$copy/tools/demo.sh"
[ "$status" -eq 0 ] || { cat "$work/saved.out"; fail "saved: the demo failed"; }
builds=$(grep '^cmake --build' "$work/saved.log" || true)
[ "$builds" = "cmake --build build --target coorpos possim coorpos-shot" ] ||
    fail "saved: expected only the three programs built, got: $builds"
grep -q '^coorpos-shot --screenshot screenshot.png ' "$work/saved.log" ||
    fail "saved: the screenshot tool was not run"
grep -qx "No display: saved $copy/demo/screenshot.png" "$work/saved.out" ||
    fail "saved: the saved picture was not reported"

run given-up 1 bash "$copy/tools/demo.sh"
[ "$status" -ne 0 ] || fail "given-up: the demo succeeded without a picture"
grep -q 'coorpos-shot: no picture saved' "$work/given-up.out" ||
    fail "given-up: the tool's reason was not shown"
! grep -q 'saved /' "$work/given-up.out" || fail "given-up: a picture was reported saved"

run everything 0 bash "$copy/tools/build.sh" -DWITH_BROWSER=OFF
[ "$status" -eq 0 ] || { cat "$work/everything.out"; fail "everything: the build failed"; }
[ "$(cat "$work/everything.log")" = "cmake -S . -B build -G Ninja -DWITH_BROWSER=OFF
cmake --build build" ] || { cat "$work/everything.log"; fail "everything: not configured with the option and built whole"; }

[ "$failures" -eq 0 ] && echo PASS
