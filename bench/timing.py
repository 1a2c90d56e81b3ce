"""Timing whole processes on a noisy machine: hyperfine for absolute times,
and two commands in alternation for ratios, whose medians cancel the
machine's drift. CPU time is user plus system time from wait4,
waited-for children included.
"""
import json
import os
import statistics
import subprocess
import time


def hyperfine(folder, commands, runs, prepare=None):
    """name -> median wall seconds, and name -> (mean user, mean system
    seconds), of the commands (name -> shell command) run in `folder`."""
    export = os.path.join(folder, "hyperfine.json")
    args = ["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(runs),
            "--export-json", export, "--output", "null"]
    if prepare is not None:
        args += ["--prepare", prepare]
    for name, command in commands.items():
        args += ["-n", name, command]
    subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(export) as f:
        results = json.load(f)["results"]
    return ({r["command"]: statistics.median(r["times"]) for r in results},
            {r["command"]: (r["user"], r["system"]) for r in results})


def timed_run(folder, command):
    """Wall seconds and CPU seconds of one run of a shell command. Its exit
    status is not checked: kakolink's is 1 where a test input warrants it."""
    start = time.perf_counter()
    process = subprocess.Popen(["sh", "-c", command], cwd=folder, stdout=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def paired(folder_a, command_a, folder_b, command_b, pairs):
    """A and B in alternation, after one warm-up pair: the medians of the
    pairwise ratios A/B of wall and of CPU time, and each command's median
    CPU seconds. Every other pair runs B first (A B, B A, A B, ...), so that
    what a run leaves to the next one (the file system writing back the
    output it emptied, say) falls on A and B alike."""
    walls, cpus, cpu_a, cpu_b = [], [], [], []
    for i in range(pairs + 1):
        if i % 2 == 0:
            wall_a, time_a = timed_run(folder_a, command_a)
            wall_b, time_b = timed_run(folder_b, command_b)
        else:
            wall_b, time_b = timed_run(folder_b, command_b)
            wall_a, time_a = timed_run(folder_a, command_a)
        if i == 0:
            continue
        walls.append(wall_a / wall_b)
        cpus.append(time_a / max(time_b, 1e-6))
        cpu_a.append(time_a)
        cpu_b.append(time_b)
    return {"wall": statistics.median(walls), "cpu": statistics.median(cpus),
            "cpu_a": statistics.median(cpu_a), "cpu_b": statistics.median(cpu_b)}


def peak_kib(folder, command):
    """Peak resident set size of a command, from /usr/bin/time."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command + " >/dev/null"],
                          cwd=folder, stderr=subprocess.PIPE, check=True, text=True)
    return int(done.stderr.strip().splitlines()[-1])


def startup(folder, programs, references):
    """Median wall seconds of each program and each reference (name ->
    path), and the ratio of each program to the first reference: hyperfine
    in rounds, every round all of them in turn, the ratio the median of the
    rounds' ratios, so that the machine's drift between rounds cancels."""
    export = os.path.join(folder, "startup.json")
    commands = {**programs, **references}
    base = next(iter(references))
    times = {name: [] for name in commands}
    ratios = {name: [] for name in programs}
    for _ in range(8):
        args = ["hyperfine", "--style", "none", "-N", "--warmup", "10", "--runs", "60",
                "--export-json", export, "--output", "null"]
        for name, command in commands.items():
            args += ["-n", name, command]
        subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
        with open(export) as f:
            round_times = {r["command"]: statistics.median(r["times"])
                           for r in json.load(f)["results"]}
        for name in commands:
            times[name].append(round_times[name])
        for name in programs:
            ratios[name].append(round_times[name] / round_times[base])
    return {"base": base,
            "times": {name: statistics.median(values) for name, values in times.items()},
            "ratios": {name: statistics.median(values) for name, values in ratios.items()}}
