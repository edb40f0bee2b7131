#!/usr/bin/env python3
"""What judges the test scripts' runs, and the report of the robustness checks and benchmarks. The
scripts start, stop and wait for the programs; this reads what those said and left behind. Each
command is a function in a module of scripts/lib, its arguments that function's parameters.
"""

import argparse
import inspect
import os
import sys

# The modules are the tree's own files: no bytecode cache beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))

import ardour_steps  # noqa: E402
import report  # noqa: E402
import user_checks  # noqa: E402

COMMANDS = {
    "report": report.main,
    "ardour-steps": ardour_steps.main,
    "run-without-display": user_checks.run_without_display,
    "installed-into-prefix": user_checks.installed_into_prefix,
    "package-paths-before": user_checks.package_paths_before,
    "package-installed": user_checks.package_installed,
    "package-purged": user_checks.package_purged,
}


def main():
    # The verdicts interleave with what the programs they run print.
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(required=True, metavar="COMMAND")
    # Each command's arguments are its function's parameters.
    for name, function in COMMANDS.items():
        what = inspect.getdoc(function)
        command = commands.add_parser(name, help=what.split("\n\n")[0], description=what,
                                      formatter_class=argparse.RawDescriptionHelpFormatter)
        command.set_defaults(function=function)
        for parameter in inspect.signature(function).parameters.values():
            if parameter.default is inspect.Parameter.empty:
                command.add_argument(parameter.name, metavar=parameter.name.upper())
            else:
                command.add_argument(parameter.name, metavar=parameter.name.upper(), nargs="?",
                                     type=type(parameter.default), default=parameter.default)
    arguments = vars(parser.parse_args())
    return arguments.pop("function")(**arguments)


if __name__ == "__main__":
    sys.exit(main())
