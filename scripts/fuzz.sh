#!/usr/bin/env bash
# Runs fuzz targets for real with libFuzzer, side by side.
#
#   scripts/fuzz.sh MINUTES TARGET...     e.g. scripts/fuzz.sh 5 datagram ini_file
#   scripts/fuzz.sh --list
#
# Builds build-fuzz/ with clang (installing clang 14 and libFuzzer when
# missing), runs each target on its own core for MINUTES, starting from its
# seed corpus, and leaves what it found under build-fuzz/findings/TARGET:
# corpus/ holds the new inputs, crash-*, leak-*, timeout-* the faults.
# Fold new inputs into the seed corpus with -merge=1 (tests/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz

# The build lists every target that kestro_add_fuzz declares, wherever it
# is, with its corpus; a target is named without its "_fuzz" suffix.
configure() {
  if ! command -v clang++-14 >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
    sudo=; [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev >&2
  fi
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRO_SANITIZE=ON -DKESTRO_FUZZ=ON -DKESTRO_BUILD_BENCH=OFF >/dev/null
}
targets() {
  cut -f1 "$build/fuzz-targets.txt" | sed 's/_fuzz$//'
}
entry_of() {  # NAME: its line of the list
  awk -F'\t' -v t="$1" '$1 == t || $1 == t "_fuzz" { print; exit }' "$build/fuzz-targets.txt"
}

if [[ ${1:-} == --list ]]; then
  configure
  targets
  exit 0
fi
if [[ $# -lt 2 ]]; then
  echo "usage: $0 MINUTES TARGET... | --list" >&2
  exit 2
fi
minutes=$1
shift
configure
fuzzers=()
for t in "$@"; do
  [[ -n $(entry_of "$t") ]] || { echo "no fuzz target '$t' (see --list)" >&2; exit 2; }
  fuzzers+=("$(entry_of "$t" | cut -f1)_fuzzer")
done
cmake --build "$build" -j "$(nproc)" --target "${fuzzers[@]}"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
pids=()
for i in "${!fuzzers[@]}"; do
  t=${@:i+1:1}
  out=$build/findings/$t
  mkdir -p "$out/corpus"
  binary=$(find "$build/tests" -name "${fuzzers[$i]}" -type f | head -1)
  "$binary" "$out/corpus" "$(entry_of "$t" | cut -f2)" -max_total_time=$((minutes * 60)) -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1 >"$out/log" 2>&1 &
  pids+=($!)
  echo "$t: running, log in $out/log"
done
status=0
for i in "${!pids[@]}"; do
  t=${@:i+1:1}
  if wait "${pids[$i]}"; then
    echo "$t: nothing found; $(grep -h -m1 stat::number_of_executed_units "$build/findings/$t/log" || true)"
  else
    status=1
    echo "$t: FOUND a fault: $(ls "$build/findings/$t"/{crash,leak,timeout,oom}-* 2>/dev/null | tr '\n' ' ')"
  fi
done
exit $status
