#!/usr/bin/env python3
"""Compiles every unit of one target alone, with ccache off, and tells what each cost.

Each unit runs its exact command from the build's compile_commands.json (so with
the flags the build uses), writing its object and dependency file into a
temporary folder so the build's own files are left alone. The compiler's CPU
time (user + system, its own processes included) is what a unit costs; wall
time depends on what else the machine runs. The precompiled header, where the
target has one, is compiled (and timed) first; the units use the build's own
copy, so build the target once before measuring.

    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j4 --target FerrocantoDeck
    scripts/unit-compile-times.py build                     # the product library, -j4, the 10 slowest
    scripts/unit-compile-times.py build --top 30 --tsv times.tsv --match Amps/
"""

import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time


def unit_name(entry, build):
    path = entry["file"]
    # Generated sources as generated/..., the sources as Source/..., others whole.
    for root, base in ((os.path.join(build, "generated"), build), (os.path.dirname(build), os.path.dirname(build))):
        if path.startswith(root + os.sep):
            return os.path.relpath(path, base)
    return path


def prepared(entry, scratch, index):
    """The unit's arguments with its outputs moved into the scratch folder."""
    args = shlex.split(entry["command"])
    out, skip = [], 0
    for i, arg in enumerate(args):
        if skip:
            skip -= 1
            continue
        if arg in ("-MD", "-MMD"):
            continue
        if arg in ("-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if arg == "-o":
            skip = 1
            out += ["-o", os.path.join(scratch, f"{index}.o")]
            continue
        out.append(arg)
    # A launcher in front of the compiler (ccache) is dropped: the compiler runs alone.
    while out and os.path.basename(out[0]) in ("ccache", "sccache"):
        out.pop(0)
    return out


def run_all(jobs, units, env, cwd_of, scratch):
    """Runs the units, at most `jobs` at a time; returns {index: (cpu, wall, rc)}."""
    pending = list(range(len(units)))
    running, done = {}, {}
    while pending or running:
        while pending and len(running) < jobs:
            index = pending.pop(0)
            # Messages go to a file: a pipe nobody reads while the compiler runs could fill and stall it.
            err = open(os.path.join(scratch, f"{index}.err"), "w+")
            proc = subprocess.Popen(units[index], cwd=cwd_of(index), env=env,
                                    stdin=subprocess.DEVNULL, stdout=err, stderr=subprocess.STDOUT)
            proc.err = err
            running[proc.pid] = (index, proc, time.monotonic())
        pid, status, usage = os.wait4(-1, 0)
        if pid not in running:
            continue
        index, proc, started = running.pop(pid)
        proc.returncode = os.waitstatus_to_exitcode(status)
        proc.err.seek(0)
        err = proc.err.read()
        proc.err.close()
        if proc.returncode != 0:
            sys.stderr.write(f"failed ({proc.returncode}): {' '.join(units[index][-1:])}\n{err}\n")
        done[index] = (usage.ru_utime + usage.ru_stime, time.monotonic() - started, proc.returncode)
    return done


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build", help="the build folder (default: build)")
    parser.add_argument("--target", default="FerrocantoDeck", help="the target whose units are compiled")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--top", type=int, default=10, help="how many of the slowest to print")
    parser.add_argument("--match", default="", help="only units whose path holds this text")
    parser.add_argument("--tsv", help="also write every unit's figures (cpu, wall, unit) here")
    options = parser.parse_args()

    build = os.path.abspath(options.build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if f"/{options.target}.dir/" in e["command"]]
    if not entries:
        sys.exit(f"no units of {options.target} in {build}/compile_commands.json")

    env = dict(os.environ, CCACHE_DISABLE="1", LC_ALL="C")
    results = []
    with tempfile.TemporaryDirectory(prefix="unit-times-") as scratch:
        # The precompiled header first, alone (the units need the build's copy of it).
        headers = [e for e in entries if e["command"].split(" -o ")[-1].split()[0].endswith(".gch")]
        units = [e for e in entries if e not in headers and options.match in e["file"]]
        for group in (headers, units):
            commands = [prepared(e, scratch, i) for i, e in enumerate(group)]
            done = run_all(1 if group is headers else options.jobs, commands, env,
                           lambda i, g=group: g[i]["directory"], scratch)
            for i, e in enumerate(group):
                cpu, wall, rc = done[i]
                name = unit_name(e, build) + (" (precompiled header)" if group is headers else "")
                results.append((cpu, wall, rc, name))

    failed = [r for r in results if r[2] != 0]
    results.sort(reverse=True)
    width = max(len(r[3]) for r in results[: options.top])
    print(f"{'cpu s':>8} {'wall s':>8}  unit ({options.target}, {len(results)} units, -j{options.jobs}, ccache off)")
    for cpu, wall, rc, name in results[: options.top]:
        print(f"{cpu:8.1f} {wall:8.1f}  {name:<{width}}{'  FAILED' if rc else ''}")
    total = sum(r[0] for r in results)
    print(f"{total:8.1f} {'':8}  total compiler CPU over {len(results)} units")
    if options.tsv:
        with open(options.tsv, "w") as f:
            f.write("cpu_s\twall_s\tunit\n")
            for cpu, wall, rc, name in results:
                f.write(f"{cpu:.2f}\t{wall:.2f}\t{name}\n")
    if failed:
        sys.exit(f"{len(failed)} units failed to compile")


if __name__ == "__main__":
    main()
