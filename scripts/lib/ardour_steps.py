"""One plug-in format in headless Ardour, the steps of tests/hosts/ardour-session.lua: a session
made and exported, the export checked like a recording, then the session loaded again and checked.

Ardour's own faults are known and excused, nothing else:
- Ardour 8.12's ardour8-lua now and then aborts as it exits, after any script ("FATAL: exception
  not rethrown", see docs/findings.md): a crash once the script printed its verdict "passed" passes.
- Ardour 7.3 now and then dies of a corrupted heap around an export, with its own synth alone on
  the track too (see docs/findings.md). The session is saved before the export, so after such a crash
  a whole export file still leaves everything to check; when the crash cut the file short, the
  export runs again, at most three times in all. A crash after a failed check fails.

Prints what Ardour and the checks say; exits non-zero when a check fails.
"""

import os
import shutil
import signal
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SESSION_SCRIPT = os.path.join(ROOT, "tests", "hosts", "ardour-session.lua")
EXPORT_ATTEMPTS = 3
CRASH_SIGNALS = (signal.SIGABRT, signal.SIGSEGV)


def crashed(status):
    return status in [-crash for crash in CRASH_SIGNALS] + [128 + crash for crash in CRASH_SIGNALS]


def shown(status):
    """An exit status as the shell shows it: 128 + the signal for a process killed by one."""
    return 128 - status if status < 0 else status


def run_step(ardour_lua, *arguments):
    """Runs one step of the session script, printing its output as it comes; returns its exit
    status (a crash after "passed" taken for success) and the lines it printed."""
    step = subprocess.Popen(["timeout", "120", ardour_lua, SESSION_SCRIPT, *arguments],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = []
    for line in step.stdout:
        print(line, end="", flush=True)
        lines.append(line.rstrip("\n"))
    status = step.wait()
    if crashed(status) and "passed" in lines:
        print(f"known: Ardour crashed (exit {shown(status)}) as it exited, after every check passed", flush=True)
        status = 0
    return status, lines


def export_is_whole(helper, wav, seconds):
    return subprocess.run([helper, "check", wav, str(seconds)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def create_and_export(ardour_lua, session, plugin_format, plugin, wav, helper, seconds):
    """Makes the session and exports it, again when Ardour 7.3's heap fault cut the export short;
    returns whether that left a session and an export to check."""
    for attempt in range(1, EXPORT_ATTEMPTS + 1):
        shutil.rmtree(session, ignore_errors=True)
        if os.path.exists(wav):
            os.remove(wav)
        status, lines = run_step(ardour_lua, "create", session, "Quenvale", plugin_format, plugin, wav)
        if not crashed(status) or any(line.startswith("FAIL:") for line in lines):
            return status == 0
        if export_is_whole(helper, wav, seconds):
            print(f"known: Ardour crashed (exit {shown(status)}) as its export ended; the file it wrote is whole", flush=True)
            return True
        print(f"known: Ardour crashed (exit {shown(status)}) during its export (attempt {attempt}), leaving the file cut short", flush=True)
    return False


def main(ardour_lua, work, plugin_format, plugin, helper, state_reader, seconds):
    """Makes a session of one plug-in format in WORK, exports it and reloads it (ARDOUR_LUA headless,
    the export checked by the check HELPER, the reloaded state read by STATE_READER); 1 when a
    check fails."""
    session = os.path.join(work, plugin_format)
    wav = os.path.join(work, plugin_format + ".wav")
    if not create_and_export(ardour_lua, session, plugin_format, plugin, wav, helper, seconds):
        return 1
    exported = subprocess.run([helper, "check", wav, seconds]).returncode == 0
    reloaded = run_step(ardour_lua, "reload", session, "Quenvale", plugin_format, state_reader)[0] == 0
    return 0 if exported and reloaded else 1
