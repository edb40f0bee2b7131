#!/usr/bin/env python3
"""Shows what the phase-stepping loops of each engine tier compile to, from objdump of PhaseLanes.o.

For every version of runLanes (one per tier), each loop that steps phases (a backward jump whose
body adds doubles) with its instruction count, and the stack accesses in it: loads (the increments
read as memory operands) and stores. In the loops that only step, a store to the stack is a spill;
the loops that also keep sounding lanes' phases store them into a block of the stack on purpose.
Usage: scripts/lane-loops.py [build tree]  (default build/bench)
"""
import re
import subprocess
import sys
from pathlib import Path

tree = Path(sys.argv[1] if len(sys.argv) > 1 else "build/bench")
objects = list(tree.glob("engine/CMakeFiles/QuenvaleEngine.dir/PhaseLanes.cpp.o"))
if not objects:
    sys.exit(f"no PhaseLanes.cpp.o in {tree}: build the engine there first")

listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", str(objects[0])],
                         check=True, capture_output=True, text=True).stdout
functions = re.split(r"\n(?=[0-9a-f]+ <)", listing)
stack = re.compile(r"\(%(rsp|rbp)\)")

for function in functions:
    name = re.search(r"runLanes\w+", function.split("\n")[0])
    if not name:
        continue

    lines = [re.match(r"\s*([0-9a-f]+):\s*(\S+)\s*(.*)", line) for line in function.splitlines()[1:]]
    lines = [(int(m.group(1), 16), m.group(2), m.group(3)) for m in lines if m]
    print(f"{name.group(0)}: {len(lines)} instructions")
    loops = []

    for address, mnemonic, operands in lines:
        target = re.match(r"([0-9a-f]+) <", operands)
        if mnemonic.startswith("j") and target and int(target.group(1), 16) < address:
            loops.append((int(target.group(1), 16), address))

    def body(start, end):
        return [(m, o) for a, m, o in lines if start <= a <= end]

    stepping = [(s, e) for s, e in loops if any("addpd" in m for m, _ in body(s, e))]

    # The innermost of them: an outer loop that contains another is the other's and more.
    for start, end in stepping:
        if any(start <= s and e <= end and (s, e) != (start, end) for s, e in stepping):
            continue

        instructions = body(start, end)
        stores = sum(1 for m, o in instructions if stack.search(o.split(",")[-1]) and m.startswith(("mov", "vmov")))
        loads = sum(1 for m, o in instructions if stack.search(o)) - stores
        print(f"  loop of {len(instructions)} instructions: {loads} stack loads, {stores} stack stores")
