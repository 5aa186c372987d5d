#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, makes the seed inputs, replays every regression input and then fuzzes each
# target for a bounded time. Fails when a target crashes or breaks a check.
#
#   scripts/fuzz.sh [TARGET...]        every target when none is named
#   FUZZ_SECONDS=N                     seconds of fuzzing per target (default 20; 0 only replays)
#
# Without clang and its libFuzzer runtime it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
all_targets=(frame card identity transfer tftp_packet tftp_client panel_list auto_folder settings)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

cxx=$(command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found; the fuzz targets were not built"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>"$probe/err"; then
  echo "fuzz: $cxx cannot link libFuzzer with the sanitizers; the fuzz targets were not built:"
  cat "$probe/err"
  exit 0
fi

build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DQOR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx"
fi
cmake --build "$build"

seeds=$build/fuzz/seeds
"$build/fuzz/qor-fuzz-seeds" "$seeds"

# Longer inputs where one input is a whole conversation.
max_len() {
  case $1 in
    card|transfer|tftp_client) echo 16384 ;;
    frame) echo 4096 ;;
    *) echo 2048 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
summary=()
failed=()
for t in "${targets[@]}"; do
  bin=$build/fuzz/qor_fuzz_$t
  if [ ! -x "$bin" ]; then
    echo "fuzz: no target $t (targets: ${all_targets[*]})" >&2
    exit 2
  fi
  regressions=fuzz/regressions/$t
  corpus=$build/fuzz/corpus/$t
  crashes=$build/fuzz/crashes/$t
  log=$build/fuzz/$t.log
  mkdir -p "$corpus" "$crashes"
  dirs=("$corpus" "$seeds/$t")
  [ -d "$regressions" ] && dirs+=("$regressions")

  # The regression inputs first, each once.
  if [ -d "$regressions" ] && ! "$bin" -runs=0 "$regressions" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t fails on an input of $regressions (log: $log)" >&2
    failed+=("$t")
    continue
  fi
  [ "$seconds" -gt 0 ] || continue

  echo "fuzz: $t for ${seconds} s"
  if ! "$bin" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "${dirs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t found a fault; the input is in $crashes/ (log: $log)." >&2
    echo "fuzz: mend it and keep the input in $regressions/." >&2
    failed+=("$t")
    continue
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  units=$(find "$corpus" -type f | wc -l)
  summary+=("$(printf '%-12s %9s runs %7s/s  coverage %5s  features %6s  corpus %5s' \
    "$t" "$execs" "$rate" "$cov" "$features" "$units")")
done
for line in "${summary[@]}"; do echo "fuzz: $line"; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets green"
