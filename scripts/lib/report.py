"""Runs the robustness checks again and writes their figures, as a whole, into docs/results.md:
forbidden calls on the audio thread, ThreadSanitizer and RealtimeSanitizer status, fuzzing of state
restore, the cost of silent voices over time, the realtime factor of 50 voices and of eight small
instances against one large on every engine tier, the oscillator view's painting, the CPU's model
and the engine's per-sample path against each tier's block path, sine-bound limit and worst block,
quenvale-render's speed on each tier, and the standalone app's CPU and memory with its window open
(scripts/measure-standalone.sh).

Runs scripts/test.sh first if its build trees are missing.
"""

import datetime
import json
import os
import re
import resource
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESULTS = os.path.join(ROOT, "docs", "results.md")
BENCH = "build/bench/bench/QuenvaleBench"
ENGINE_BENCH = "build/bench/bench/QuenvaleEngineBench"


def passes(command, **environment):
    """Whether a command succeeds, its output hidden."""
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env={**os.environ, **environment}).returncode == 0


def status(command, **environment):
    return "passed" if passes(command, **environment) else "FAILED"


def benchmarks(program, *arguments, tier=None):
    """The runs of a Google Benchmark program by name, and its context."""
    environment = {**os.environ, "QUENVALE_ENGINE_TIER": tier} if tier else None
    output = subprocess.run([program, "--benchmark_format=json", *arguments], check=True,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment).stdout
    result = json.loads(output)
    return {run["name"]: run for run in result["benchmarks"]}, result["context"]


def without_process_time(runs):
    return {name.split("/process_time")[0]: run for name, run in runs.items()}


def check_rows(fuzz_seconds):
    realtime = status(["ctest", "--test-dir", "build/test", "-L", "realtime"])
    rtsan = status(["ctest", "--test-dir", "build/rtsan", "-L", "realtime"])
    tsan = status(["ctest", "--test-dir", "build/tsan", "-R", "ThreadSafetyStress"],
                  TSAN_OPTIONS="halt_on_error=1 exitcode=66")
    fuzz = subprocess.run(["scripts/fuzz.sh", str(fuzz_seconds)], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")
    fuzz_runs = re.findall(r"stat::number_of_executed_units: *(\d+)", fuzz.stdout)
    fuzz_status = "no finding" if fuzz.returncode == 0 else "FINDINGS in build/fuzz/findings"
    return [
        ("Allocations, frees, locks and waits on the audio thread (3 rates x 5 block sizes, everything moving)",
         f"0, test {realtime}"),
        ("RealtimeSanitizer, same test", rtsan),
        ("ThreadSanitizer, rendering beside parameters, state, voice copies and the editor", tsan),
        (f"Fuzzing state restore for {fuzz_seconds} s (ASan + UBSan)",
         f"{fuzz_runs[-1] if fuzz_runs else '?'} inputs, {fuzz_status}"),
    ]


def processor_rows(tiers):
    runs = without_process_time(benchmarks(BENCH)[0])
    fifty = next(run for name, run in runs.items() if name.startswith("renderFiftyVoices/512"))
    silent = next(run for name, run in runs.items() if name.startswith("silentVoicesStayCheap"))
    rows = [
        ("Time per 512-sample block, 49 of 50 voices silent: first second / two minutes later",
         "%.3f ms / %.3f ms (ratio %.2f)" % (silent["ns_per_block_first_second"] / 1e6,
                                             silent["ns_per_block_after_silence"] / 1e6,
                                             silent["later_to_first_ratio"])),
        ("Realtime factor, 50 voices at 48 kHz, blocks of 512", "%.1f" % fifty["realtime_factor"]),
    ]
    # Many small instances against one holding their voices, on every tier.
    for tier in tiers:
        instances = without_process_time(benchmarks(BENCH, "--benchmark_filter=Instance", tier=tier)[0])
        for block in ("64", "512"):
            eight = instances["renderEightInstancesOfThreeVoices/" + block]["realtime_factor"]
            one = instances["renderOneInstanceOfTwentyFourVoices/" + block]["realtime_factor"]
            rows.append((f"{tier}: 8 processors of 3 voices side by side / 1 processor of 24 voices, blocks of {block}: realtime factor",
                         "%.1f / %.1f (%.2f x the time)" % (eight, one, one / eight)))
    rows.append(("Oscillator view painting 50 voices, 24 frames a second",
                 "%.2f %% of a core" % runs["paintFiftyVoices"]["percent_of_a_core"]))
    return rows


def engine_rows(runs, context, tiers):
    """Every tier's block path against its own sine-bound limit, and its worst block."""
    rows = [("CPU", "%s; tiers %s" % (context.get("cpu_model", "unknown"), ", ".join(tiers)))]
    for tier in tiers:
        limit = runs[f"sineLimit/{tier}/50"]
        for voices in ("3", "50"):
            block, per_sample = runs[f"blockPath/{tier}/{voices}"], runs["perSamplePath/" + voices]
            rows.append((f"Engine on {tier}, {voices} voices at 48 kHz: per-sample path / block path / sine-bound limit (150 sines, {limit['label']})",
                         "%.0f / %.0f / %.0f ns per sample; %.2f / %.2f / %.2f %% of a core; block = %.3f x per-sample, %.2f x limit"
                         % (per_sample["ns_per_sample"], block["ns_per_sample"], limit["ns_per_sample"],
                            per_sample["core_percent"], block["core_percent"], limit["core_percent"],
                            block["block_per_perSample"], block["block_per_limit"])))
    for tier in tiers:
        worst = runs[f"worstBlock/{tier}/iterations:3"]
        rows.append((f"Engine on {tier}, 50 voices, 10 min of hostile automation in 64-sample blocks at 48 kHz: block time as a share of its deadline, median / 99.9th percentile / largest",
                     "%.1f / %.1f / %.1f %%" % (worst["median_percent"], worst["p999_percent"], worst["max_percent"])))
    return rows


def render_rows(tiers):
    """CPU time of a 60 s render at the defaults and of 50 voices, on every tier."""
    rows = []
    for tier in tiers:
        factors = []
        for voices in ([], ["--numVoices", "50"]):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            with tempfile.TemporaryDirectory() as folder:
                subprocess.run(["build/bench/tools/quenvale-render", "--output", os.path.join(folder, "r.wav"),
                                "--length", "60", "--seed", "1", *voices],
                               check=True, capture_output=True, env={**os.environ, "QUENVALE_ENGINE_TIER": tier})
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            factors.append(60 / (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime))
        rows.append((f"`quenvale-render` on {tier}, 60 s at the defaults / of 50 voices, CPU time",
                     "%.0f / %.0f x real time" % tuple(factors)))
    return rows


def standalone_rows():
    app = next(os.path.join(folder, "Quenvale") for folder, _, files in os.walk("build/bench")
               if folder.endswith("Standalone") and "Quenvale" in files)
    measured = subprocess.run(["scripts/measure-standalone.sh", app, "build/bench/tests/standalone/QuenvaleStandaloneCheck", "30"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return [(f"Standalone app, window open, 30 s on dummy JACK, {voices} voices", cost)
            for voices, cost in re.findall(r"^voices ([^:]*): (.*)$", measured, re.M)]


def main(fuzz_seconds=60):
    """Runs the robustness checks and the benchmarks again and writes docs/results.md."""
    os.chdir(ROOT)
    trees = ("build/test/tests/QuenvaleRealtimeTests", "build/tsan/tests/QuenvaleStressTest",
             "build/rtsan/tests/QuenvaleRealtimeTests")
    if not all(os.access(tree, os.X_OK) for tree in trees):
        subprocess.run(["scripts/test.sh"], check=True)
    # Speed is measured as the release is built.
    subprocess.run(["cmake", "--preset", "bench"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "bench"], check=True, stdout=subprocess.DEVNULL)

    rows = check_rows(fuzz_seconds)
    engine, context = benchmarks(ENGINE_BENCH)
    tiers = [name.split("/")[1] for name in engine if name.startswith("sineLimit/")]
    rows += processor_rows(tiers) + engine_rows(engine, context, tiers) + render_rows(tiers) + standalone_rows()

    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
    results = "\n".join([
        "# Results",
        "",
        f"Made by `scripts/checks.py report` on {today} ({len(os.sched_getaffinity(0))} cores; the checks on the test build, "
        "with JUCE's assertions on; the speeds on a release build).",
        "",
        "| Check | Result |",
        "|---|---|",
        *(f"| {check} | {result} |" for check, result in rows),
        "",
    ])
    with open(RESULTS, "w") as file:
        file.write(results)
    print(results, end="")
