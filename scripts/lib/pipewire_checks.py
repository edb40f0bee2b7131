"""The checks of the app on PipeWire that read the running system: what latency the app's stream
asks of the server, and how its threads are scheduled. Each prints "ok:" or "FAIL:" and its name and
returns 1 when it failed.
"""

import collections
import json
import os
import re
import subprocess

from user_checks import Verdicts

# The priority the app's audio thread asks for, directly or of RTKit.
AUDIO_THREAD_PRIORITY = 10


def stream_latency(node_name, expected):
    """The app's playback stream, whose node.name the regular expression NODE_NAME matches, asks the
    server for the latency EXPECTED (its buffer over its rate, as PipeWire's ALSA plug-in says it)."""
    dump = subprocess.run(["pw-dump"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10)
    latencies = [props["node.latency"]
                 for props in ((node.get("info") or {}).get("props") or {} for node in json.loads(dump.stdout or "[]"))
                 if re.fullmatch(node_name, str(props.get("node.name", ""))) and "node.latency" in props]
    verdicts = Verdicts()
    verdicts.check(f"the app's stream asks for {expected}, the server's rate with a long buffer", latencies == [expected],
                   f"it asks for {latencies or 'none'}")
    return verdicts.status()


def scheduling(thread):
    """A thread's policy, with SCHED_RESET_ON_FORK where it is set, and its priority."""
    policy = os.sched_getscheduler(thread)
    names = [name for name in ("SCHED_OTHER", "SCHED_FIFO", "SCHED_RR", "SCHED_BATCH", "SCHED_IDLE")
             if getattr(os, name) == policy & ~os.SCHED_RESET_ON_FORK]
    flag = "|SCHED_RESET_ON_FORK" if policy & os.SCHED_RESET_ON_FORK else ""
    return f"{(names or [str(policy)])[0]}{flag} {os.sched_getparam(thread).sched_priority}"


def thread_scheduling(pid):
    """How many of the process's threads run under each policy and priority."""
    counts = collections.Counter(scheduling(int(thread)) for thread in os.listdir(f"/proc/{pid}/task"))
    return "; ".join(f"{count} {what}" for what, count in sorted(counts.items()))


def app_threads(app_pid, server_pid, granted):
    """The app's threads as RTKit left them: with GRANTED "rtkit", its audio thread runs SCHED_RR at
    the priority it asked for; with "none", no thread of the app is real-time. Prints the server's
    threads beside them."""
    print(f"the app's threads: {thread_scheduling(app_pid)}")
    print(f"the server's threads: {thread_scheduling(server_pid)}")
    policies = [scheduling(int(thread)) for thread in os.listdir(f"/proc/{app_pid}/task")]
    verdicts = Verdicts()
    if granted == "rtkit":
        verdicts.check("RTKit made the app's audio thread real-time",
                       f"SCHED_RR|SCHED_RESET_ON_FORK {AUDIO_THREAD_PRIORITY}" in policies)
    else:
        verdicts.check("no thread of the app is real-time without RTKit",
                       not any(policy.startswith(("SCHED_RR", "SCHED_FIFO")) for policy in policies))
    return verdicts.status()
