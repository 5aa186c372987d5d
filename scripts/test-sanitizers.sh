#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# every test there (GUI tests under Xvfb). Leak checking is on; leaks that start inside the
# system's GUI libraries are suppressed by tests/sanitizers/lsan.supp. Any finding fails the
# test it happens in. Prints how long the build and the run took.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-asan
started=$SECONDS
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON
fi
cmake --build "$build"
built=$SECONDS

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j2 || status=$?
echo "sanitizers: build $((built - started)) s, tests $((SECONDS - built)) s"
exit $status
