#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb), then every test
# again under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test-sanitizers.sh), then
# the fuzz targets for a short time each (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j2
scripts/test-sanitizers.sh
scripts/fuzz.sh
