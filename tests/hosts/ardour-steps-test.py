#!/usr/bin/env python3
"""The verdicts of scripts/checks.py ardour-steps on a stand-in for ardour-lua that fails as Ardour
does: each known fault is excused only as far as the file and the checks it left allow, and
everything else fails."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKS = os.path.join(ROOT, "scripts", "checks.py")

# Plays one step per line of $STEPS, in order: what it prints, what it leaves in the export file
# and how it ends.
FAKE_ARDOUR = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, signal, sys
    steps = open(os.environ["STEPS"]).read().split("\\n")
    done = open(os.environ["DONE"], "a+")
    done.seek(0)
    step = steps[len(done.read().split())].split()
    done.write(sys.argv[2] + "\\n")
    done.close()
    printed, export, end = step
    if printed != "-":
        print(printed.replace("_", " "), flush=True)
    if sys.argv[2] == "create" and export != "-":
        open(sys.argv[7], "w").write(export)
    if end in ("SIGABRT", "SIGSEGV"):
        os.kill(os.getpid(), getattr(signal, end))
    sys.exit(int(end))
    """)

# Passes a recording that the stand-in left whole.
FAKE_CHECK = "#!/bin/sh\n[ \"$(cat \"$2\" 2>/dev/null)\" = whole ]\n"


class ArdourStepsTest(unittest.TestCase):
    def run_steps(self, steps):
        with tempfile.TemporaryDirectory() as folder:
            programs = {"ardour": FAKE_ARDOUR, "check": FAKE_CHECK}
            for name, text in programs.items():
                with open(os.path.join(folder, name), "w") as program:
                    program.write(text)
                os.chmod(os.path.join(folder, name), 0o755)
            with open(os.path.join(folder, "steps"), "w") as plan:
                plan.write("\n".join(steps))
            done = os.path.join(folder, "done")
            environment = {**os.environ, "STEPS": os.path.join(folder, "steps"), "DONE": done}
            run = subprocess.run([sys.executable, CHECKS, "ardour-steps", os.path.join(folder, "ardour"),
                                  folder, "VST3", "Quenvale", os.path.join(folder, "check"), "reader", "15"],
                                 env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            with open(done) as ran:
                return run.returncode == 0, ran.read().split(), run.stdout

    def test_verdicts(self):
        # Each step: what it prints ("_" for a space), the export file it leaves, its exit status or signal.
        cases = [
            ("clean steps pass",
             ["passed whole 0", "passed - 0"], True, ["create", "reload"]),
            ("a crash once the verdict is out passes",
             ["passed whole SIGABRT", "passed - SIGSEGV"], True, ["create", "reload"]),
            ("a crash after a failed check fails",
             ["FAIL:_x whole SIGABRT", "passed - 0"], False, ["create"]),
            ("a crash before the verdict with the export whole goes on to its checks",
             ["- whole SIGSEGV", "passed - 0"], True, ["create", "reload"]),
            ("a crash that cuts the export short runs it again",
             ["- short SIGABRT", "passed whole 0", "passed - 0"], True, ["create", "create", "reload"]),
            ("the export runs three times at most",
             ["- short SIGABRT"] * 4, False, ["create"] * 3),
            ("a failure without a crash is not run again",
             ["failed:_1_checks whole 1", "passed whole 0", "passed - 0"], False, ["create"]),
            ("a step that overran its time fails",
             ["passed whole 124", "passed whole 0", "passed - 0"], False, ["create"]),
            ("an export that is not whole fails after a clean step",
             ["passed short 0", "passed - 0"], False, ["create", "reload"]),
            ("a reload that crashed before its verdict fails",
             ["passed whole 0", "- - SIGABRT"], False, ["create", "reload"]),
        ]
        for name, steps, passes, ran in cases:
            with self.subTest(name):
                passed, steps_run, output = self.run_steps(steps)
                self.assertEqual((passed, steps_run), (passes, ran), output)


if __name__ == "__main__":
    unittest.main()
