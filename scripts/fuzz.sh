#!/usr/bin/env bash
# Builds the libFuzzer targets of the image library (clang, ASan + UBSan) into
# build-fuzz/ and runs each for a bounded time on a seed corpus made from the
# test fixtures (plus a few small cjpeg files). A crash, leak or sanitizer
# report fails the script; the input that caused it is kept under
# build-fuzz/artifacts/<target>/.
#   scripts/fuzz.sh [seconds per target, default 30] [parallel workers per target, default 1]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-30}
workers=${2:-1}
root=$PWD
out=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_FUZZ=ON >/dev/null
cmake --build "$out" -j "${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null

# Seeds: every fixture, each behind a few selector bytes (the targets read
# their mode from the first byte).
seeds=$out/seeds
rm -rf "$seeds" && mkdir -p "$seeds/raw"
find tests/data -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.cdct' -o -name '*.cdctmip' \) \
  -size -256k -exec cp {} "$seeds/raw/" \;
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/p.ppm" <<'PY'
import sys
w, h = 48, 40
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(bytes(((x * 5 + y * 3) % 256, (x * y) % 256, (200 - x - y) % 256)[c]
                  for y in range(h) for x in range(w) for c in range(3)))
PY
for opts in "-sample 2x2" "-sample 2x1 -restart 1" "-progressive" "-progressive -sample 1x1" "-grayscale" \
            "-optimize -sample 1x2"; do
  name=$(echo "$opts" | tr -c 'a-z0-9' '_')
  cjpeg -quality 75 $opts -outfile "$seeds/raw/gen$name.jpg" "$tmp/p.ppm" 2>/dev/null || true
done

# One target: its corpus from the seeds, then libFuzzer for `secs`.
fuzz_one() {
  local bin=$1 name corpus art
  name=$(basename "$bin")
  corpus=$out/corpus/$name
  art=$out/artifacts/$name/
  rm -rf "$art"
  mkdir -p "$corpus" "$art"
  for f in "$seeds"/raw/*; do
    for sel in 00 01 02 03 07 0b 12 1b 43 8a c3; do
      { printf "\\x$sel"; cat "$f"; } > "$corpus/$(basename "$f").$sel"
    done
  done
  echo "fuzz: $name for ${secs}s"
  # One worker runs in this process (its exit status is the verdict); more
  # run as libFuzzer jobs, whose logs land in fuzz-N.log files.
  local par=() status=0
  if [ "$workers" -gt 1 ]; then par=(-jobs="$workers" -workers="$workers"); fi
  if ! "$bin" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2560 -max_len=262144 \
       "${par[@]}" -artifact_prefix="$art" -print_final_stats=1 "$corpus" \
       > "$out/$name.log" 2>&1 || ls "$art" | grep -q .; then
    echo "fuzz: $name FAILED (see $out/$name.log and $art)"
    tail -40 "$out/$name.log"
    status=1
  fi
  # With -jobs the workers write fuzz-N.log files.
  cat fuzz-*.log >> "$out/$name.log" 2>/dev/null && rm -f fuzz-*.log || true
  return $status
}

status=0
if [ "$workers" -gt 1 ]; then
  # The workers share the folder's fuzz-N.log names: one target at a time.
  for bin in "$out"/fuzz/fuzz_*; do
    fuzz_one "$bin" || status=1
  done
else
  # One worker each: as many targets at once as there are cores.
  cores=${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}
  running=0
  for bin in "$out"/fuzz/fuzz_*; do
    if [ "$running" -ge "$cores" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
    fuzz_one "$bin" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
fi
exit $status
