#!/usr/bin/env bash
# Runs the robustness checks again and writes their figures into README.md's "Results" section:
# forbidden calls on the audio thread, ThreadSanitizer and RealtimeSanitizer status, fuzzing of
# state restore, the cost of silent voices over time, the realtime factor of 50 voices and of eight
# small instances against one large on every engine tier, the oscillator view's painting, the
# CPU's model and the engine's per-sample path against each tier's block path, sine-bound limit and
# worst block, quenvale-render's speed on each tier, and the standalone app's CPU and memory with
# its window open (scripts/measure-standalone.sh).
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

# Many small instances against one holding their voices, on every tier, and the oscillator view's painting.
tiers=$(build/bench/bench/QuenvaleEngineBench --benchmark_filter=sineLimit --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json, sys; print (" ".join (b["name"].split ("/")[1] for b in json.load (sys.stdin)["benchmarks"]))')
processorRows=$(for tier in $tiers; do
    QUENVALE_ENGINE_TIER=$tier build/bench/bench/QuenvaleBench --benchmark_filter=Instance --benchmark_format=json 2>/dev/null \
        | python3 -c '
import json, sys
runs = {b["name"].split("/process_time")[0]: b for b in json.load(sys.stdin)["benchmarks"]}
for block in ("64", "512"):
    eight, one = runs["renderEightInstancesOfThreeVoices/" + block], runs["renderOneInstanceOfTwentyFourVoices/" + block]
    print ("| %s: 8 processors of 3 voices side by side / 1 processor of 24 voices, blocks of %s: realtime factor | %.1f / %.1f (%.2f x the time) |"
           % (sys.argv[1], block, eight["realtime_factor"], one["realtime_factor"], one["realtime_factor"] / eight["realtime_factor"]))' "$tier"
done
python3 -c '
import json, sys
runs = {b["name"].split("/process_time")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
print ("| Oscillator view painting 50 voices, 24 frames a second | %.2f %% of a core |" % runs["paintFiftyVoices"]["percent_of_a_core"])' "$benchJson"
)

# Every tier's block path against its own sine-bound limit, and its worst block.
engineRows=$(build/bench/bench/QuenvaleEngineBench --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
result = json.load(sys.stdin)
runs = {b["name"]: b for b in result["benchmarks"]}
tiers = [name.split("/")[1] for name in runs if name.startswith("sineLimit/")]
print ("| CPU | %s; tiers %s |" % (result["context"].get("cpu_model", "unknown"), ", ".join(tiers)))
for tier in tiers:
    limit = runs["sineLimit/%s/50" % tier]
    for voices in ("3", "50"):
        block, perSample = runs["blockPath/%s/%s" % (tier, voices)], runs["perSamplePath/" + voices]
        print ("| Engine on %s, %s voices at 48 kHz: per-sample path / block path / sine-bound limit (150 sines, %s) | %.0f / %.0f / %.0f ns per sample; %.2f / %.2f / %.2f %% of a core; block = %.3f x per-sample, %.2f x limit |"
               % (tier, voices, limit["label"], perSample["ns_per_sample"], block["ns_per_sample"], limit["ns_per_sample"],
                  perSample["core_percent"], block["core_percent"], limit["core_percent"],
                  block["block_per_perSample"], block["block_per_limit"]))
for tier in tiers:
    worst = runs["worstBlock/%s/iterations:3" % tier]
    print ("| Engine on %s, 50 voices, 10 min of hostile automation in 64-sample blocks at 48 kHz: block time as a share of its deadline, median / 99.9th percentile / largest | %.1f / %.1f / %.1f %% |"
           % (tier, worst["median_percent"], worst["p999_percent"], worst["max_percent"]))')

# CPU time of a 60 s render at the defaults and of 50 voices, on every tier.
renderRows=$(for tier in $tiers; do
    QUENVALE_ENGINE_TIER=$tier python3 - "$tier" <<'PY'
import os, resource, subprocess, sys, tempfile
factors = []
for voices in ([], ["--numVoices", "50"]):
    before = resource.getrusage (resource.RUSAGE_CHILDREN)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run (["build/bench/tools/quenvale-render", "--output", os.path.join (folder, "r.wav"), "--length", "60", "--seed", "1"]
                        + voices, check=True, capture_output=True)
    after = resource.getrusage (resource.RUSAGE_CHILDREN)
    factors.append (60 / (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime))
print ("| `quenvale-render` on %s, 60 s at the defaults / of 50 voices, CPU time | %.0f / %.0f x real time |" % (sys.argv[1], *factors))
PY
done)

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
$renderRows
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
