#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, makes the seed inputs, replays every regression input and then fuzzes each
# target for a bounded time. Fails when a target crashes or breaks a check.
#
#   scripts/fuzz.sh [TARGET...]        every target when none is named
#   FUZZ_SECONDS=N                     seconds of fuzzing per target (default 20; 0 only replays)
#   FUZZ_JOBS=N                        targets run side by side (default 2)
#
# Without clang and its libFuzzer runtime it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
all_targets=(frame card identity transfer tftp_packet tftp_client panel_list auto_folder settings datalog)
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
    datalog) echo 8192 ;;
    frame) echo 4096 ;;
    *) echo 2048 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Replays one target's regression inputs, then fuzzes it; leaves one line in TARGET.result:
# "ok" and the run's figures, or "failed".
run_target() {
  local t=$1
  local bin=$build/fuzz/qor_fuzz_$t
  local regressions=fuzz/regressions/$t
  local corpus=$build/fuzz/corpus/$t
  local crashes=$build/fuzz/crashes/$t
  local log=$build/fuzz/$t.log
  local result=$build/fuzz/$t.result
  mkdir -p "$corpus" "$crashes"
  local dirs=("$corpus" "$seeds/$t")
  [ -d "$regressions" ] && dirs+=("$regressions")

  if [ -d "$regressions" ] && ! "$bin" -runs=0 "$regressions" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t fails on an input of $regressions (log: $log)" >&2
    echo failed >"$result"
    return
  fi
  if [ "$seconds" -eq 0 ]; then
    echo "ok $t: regression inputs replayed" >"$result"
    return
  fi
  echo "fuzz: $t for ${seconds} s"
  if ! "$bin" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "${dirs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t found a fault; the input is in $crashes/ (log: $log)." >&2
    echo "fuzz: mend it and keep the input in $regressions/." >&2
    echo failed >"$result"
    return
  fi
  local execs rate cov features units
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  units=$(find "$corpus" -type f | wc -l)
  printf 'ok %-12s %9s runs %7s/s  coverage %5s  features %6s  corpus %5s\n' \
    "$t" "$execs" "$rate" "$cov" "$features" "$units" >"$result"
}

for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/qor_fuzz_$t" ]; then
    echo "fuzz: no target $t (targets: ${all_targets[*]})" >&2
    exit 2
  fi
  rm -f "$build/fuzz/$t.result"
done

# FUZZ_JOBS targets at a time (default 2, one per core of the machine this is made for).
jobs=${FUZZ_JOBS:-2}
for ((lane = 0; lane < jobs; ++lane)); do
  (
    for ((i = lane; i < ${#targets[@]}; i += jobs)); do run_target "${targets[$i]}"; done
  ) &
done
wait

failed=()
for t in "${targets[@]}"; do
  line=$(cat "$build/fuzz/$t.result" 2>/dev/null || echo failed)
  if [ "${line%% *}" = ok ]; then
    echo "fuzz: ${line#ok }"
  else
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets green"
