#!/usr/bin/env bash
# Runs the robustness checks again and writes their figures into README.md's "Results" section:
# forbidden calls on the audio thread, ThreadSanitizer and RealtimeSanitizer status, fuzzing of
# state restore, the cost of silent voices over time, the realtime factor of 50 voices and of eight
# small instances against one large, the oscillator view's painting, the engine's per-sample and
# block paths against the sine-bound limit and its worst block, quenvale-render's speed, and the
# standalone app's CPU and memory with its window open (scripts/measure-standalone.sh).
# Runs scripts/test.sh first if its build trees are missing. Usage: scripts/report.sh [fuzz seconds]
set -uo pipefail
cd "$(dirname "$0")/.."

fuzzSeconds=${1:-60}
benchJson=$(mktemp)
trap 'rm -f "$benchJson"' EXIT
[ -x build/test/tests/QuenvaleRealtimeTests ] && [ -x build/tsan/tests/QuenvaleStressTest ] \
    && [ -x build/rtsan/tests/QuenvaleRealtimeTests ] || scripts/test.sh || exit 1

# Speed is measured as the release is built.
cmake --preset bench > /dev/null && cmake --build --preset bench > /dev/null || exit 1

status() { if "$@" > /dev/null 2>&1; then echo "passed"; else echo "FAILED"; fi; }

realtime=$(status ctest --test-dir build/test -L realtime)
tsan=$(TSAN_OPTIONS="halt_on_error=1 exitcode=66" status ctest --test-dir build/tsan -R ThreadSafetyStress)
rtsan=$(status ctest --test-dir build/rtsan -L realtime)

fuzzLog=$(scripts/fuzz.sh "$fuzzSeconds" 2>&1)
fuzzExit=$?
fuzzStatus=$([ "$fuzzExit" -eq 0 ] && echo "no finding" || echo "FINDINGS in build/fuzz/findings")
fuzzRuns=$(echo "$fuzzLog" | sed -n 's/.*stat::number_of_executed_units: *//p' | tail -n 1)

read -r realtimeFactor firstMs laterMs ratio < <(build/bench/bench/QuenvaleBench --benchmark_format=json 2>/dev/null | tee "$benchJson" | python3 -c '
import json, sys
runs = {b["name"]: b for b in json.load(sys.stdin)["benchmarks"]}
fifty = next(b for name, b in runs.items() if name.startswith("renderFiftyVoices/512"))
silent = next(b for name, b in runs.items() if name.startswith("silentVoicesStayCheap"))
print ("%.1f %.3f %.3f %.2f" % (fifty["realtime_factor"], silent["ns_per_block_first_second"] / 1e6,
                                silent["ns_per_block_after_silence"] / 1e6, silent["later_to_first_ratio"]))')

# Many small instances against one holding their voices, and the oscillator view's painting.
processorRows=$(python3 - "$benchJson" <<'PY'
import json, sys
runs = {b["name"].split("/process_time")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
for block in ("64", "512"):
    eight, one = runs["renderEightInstancesOfThreeVoices/" + block], runs["renderOneInstanceOfTwentyFourVoices/" + block]
    print ("| 8 processors of 3 voices side by side / 1 processor of 24 voices, blocks of %s: realtime factor | %.1f / %.1f (%.2f x the time) |"
           % (block, eight["realtime_factor"], one["realtime_factor"], one["realtime_factor"] / eight["realtime_factor"]))
print ("| Oscillator view painting 50 voices, 24 frames a second | %.2f %% of a core |" % runs["paintFiftyVoices"]["percent_of_a_core"])
PY
)

engineRows=$(build/bench/bench/QuenvaleEngineBench --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["name"]: b for b in json.load(sys.stdin)["benchmarks"]}
for voices in ("3", "50"):
    block, perSample = runs["blockPath/" + voices], runs["perSamplePath/" + voices]
    print ("| Engine, %s voices at 48 kHz: per-sample path / block path / sine-bound limit (150 vector sines) | %.0f / %.0f / %.0f ns per sample; %.2f / %.2f / %.2f %% of a core; block = %.3f x per-sample, %.2f x limit |"
           % (voices, perSample["ns_per_sample"], block["ns_per_sample"], runs["sineLimit/50"]["ns_per_sample"],
              perSample["core_percent"], block["core_percent"], runs["sineLimit/50"]["core_percent"],
              block["block_per_perSample"], block["block_per_limit"]))
worst = runs["worstBlock/iterations:3"]
print ("| Engine, 50 voices, 10 min of hostile automation in 64-sample blocks at 48 kHz: block time as a share of its deadline, median / 99.9th percentile / largest | %.1f / %.1f / %.1f %% |"
       % (worst["median_percent"], worst["p999_percent"], worst["max_percent"]))')

# CPU time of a 60 s render of 50 voices.
renderFactor=$(python3 - <<'PY'
import os, resource, subprocess, tempfile
with tempfile.TemporaryDirectory() as folder:
    subprocess.run (["build/bench/tools/quenvale-render", "--output", os.path.join (folder, "r.wav"), "--length", "60",
                     "--numVoices", "50", "--seed", "1"], check=True, capture_output=True)
usage = resource.getrusage (resource.RUSAGE_CHILDREN)
print ("%.0f" % (60 / (usage.ru_utime + usage.ru_stime)))
PY
)

standalone=$(scripts/measure-standalone.sh "$(find build/bench -path '*Standalone/Quenvale' -type f | head -n 1)" \
    build/bench/tests/standalone/QuenvaleStandaloneCheck 30 2>/dev/null | grep '^voices' | sed 's/^voices \([^:]*\): \(.*\)$/| Standalone app, window open, 30 s on dummy JACK, \1 voices | \2 |/')

results=$(cat <<TABLE
<!-- results:start -->
Made by \`scripts/report.sh\` on $(date -u +%Y-%m-%d) ($(nproc) cores; the checks on the test build, with JUCE's assertions on; the speeds on a release build).

| Check | Result |
|---|---|
| Allocations, frees, locks and waits on the audio thread (3 rates x 5 block sizes, everything moving) | 0, test $realtime |
| RealtimeSanitizer, same test | $rtsan |
| ThreadSanitizer, rendering beside parameters, state, voice copies and the editor | $tsan |
| Fuzzing state restore for $fuzzSeconds s (ASan + UBSan) | ${fuzzRuns:-?} inputs, $fuzzStatus |
| Time per 512-sample block, 49 of 50 voices silent: first second / two minutes later | ${firstMs:-?} ms / ${laterMs:-?} ms (ratio ${ratio:-?}) |
| Realtime factor, 50 voices at 48 kHz, blocks of 512 | ${realtimeFactor:-?} |
$processorRows
$engineRows
| \`quenvale-render\`, 60 s of 50 voices, CPU time | ${renderFactor:-?} x real time |
$standalone
<!-- results:end -->
TABLE
)

python3 - "$results" <<'PY'
import re, sys
readme = open("README.md").read()
block = sys.argv[1]
readme = re.sub(r"<!-- results:start -->.*?<!-- results:end -->", lambda m: block, readme, flags=re.S)
open("README.md", "w").write(readme)
PY
echo "$results"
