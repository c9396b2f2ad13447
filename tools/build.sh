#!/usr/bin/env bash
# Installs what is missing and builds into build/:
#   tools/build.sh [--target NAME...] [CMAKE-OPTION...]
# Without --target every target is built, the tests included; the names after
# it (up to the next option) are built alone. Other options go to CMake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
configure=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
        shift
        while [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; do
            targets+=("$1")
            shift
        done
        [ ${#targets[@]} -gt 0 ] || { echo "$0: --target needs at least one name" >&2; exit 2; }
    else
        configure+=("$1")
        shift
    fi
done
bash tools/install-deps.sh
cmake -S . -B build -G Ninja "${configure[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build build --target "${targets[@]}"
else
    cmake --build build
fi
