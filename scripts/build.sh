#!/usr/bin/env bash
# Configures (once) and builds the one build folder, build/: everything, or only the named
# targets (scripts/build.sh TARGET...).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build "${targets[@]}"
