"""Shared helpers of the benchmark scripts: running hyperfine and /usr/bin/time, machine facts."""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(BENCH_DIR)
DEFAULT_WORK = os.path.join(REPO_DIR, "build-bench", "bench-work")
DEFAULT_BIN = os.path.join(REPO_DIR, "build-bench", "bin")


def require(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        sys.exit("missing tools: %s (apt-get install hyperfine ripgrep time lighttpd wrk)"
                 % " ".join(missing))


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    # Other work on the machine shows in the figures; the load says how busy it was.
    return {"cores": os.cpu_count(), "cpu": model, "kernel": os.uname().release,
            "load_average": list(os.getloadavg())}


def shell_env(env):
    """The words `env -i NAME=value ...` that start a program with exactly this environment."""
    return "env -i " + " ".join(shlex.quote("%s=%s" % item) for item in env.items())


def hyperfine(commands, runs, warmup=2, cwd=None, prepare=None, per_round=2):
    """Runs hyperfine over {name: shell command}; returns {name: {median, mean, stddev, runs}}.

    The commands are interleaved: hyperfine runs each of them `per_round` times in turn, round
    after round, so that a change of load on a shared machine falls on all of them alike. The
    warm-up runs come before the first round."""
    import statistics
    names = list(commands)
    times = {name: [] for name in names}
    cpu = {name: [] for name in names}
    rounds = max(1, (runs + per_round - 1) // per_round)
    for round_index in range(rounds):
        with tempfile.NamedTemporaryFile(suffix=".json") as export:
            # Standard output is a pipe that hyperfine reads, as a web server reads a CGI
            # program's. A search that finds nothing ends with status 1; the time still counts.
            argv = ["hyperfine", "--style", "none", "--ignore-failure", "--output", "pipe",
                    "--warmup", str(warmup if round_index == 0 else 0),
                    "--runs", str(min(per_round, runs - round_index * per_round)),
                    "--export-json", export.name]
            if prepare:
                argv += ["--prepare", prepare]
            for name in names:
                argv += ["--command-name", name, commands[name]]
            done = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit("hyperfine failed:\n" + done.stderr)
            with open(export.name) as data:
                results = json.load(data)["results"]
        for name, result in zip(names, results):
            times[name] += result["times"]
            # CPU time (user + system) moves less than wall time when the machine is busy.
            cpu[name] += [result["user"] + result["system"]] * len(result["times"])
    return {name: {"median": statistics.median(times[name]), "mean": statistics.mean(times[name]),
                   "stddev": statistics.pstdev(times[name]), "runs": len(times[name]),
                   "cpu": statistics.mean(cpu[name])}
            for name in names}


def peak_memory_kb(command, cwd=None):
    """Peak resident set size of one run of a simple command (no pipes), from /usr/bin/time -v."""
    done = subprocess.run(["/usr/bin/time", "-v"] + shlex.split(command),
                          cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          errors="replace")
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    return int(found.group(1)) if found else None


def can_drop_caches():
    try:
        with open("/proc/sys/vm/drop_caches", "w") as knob:
            knob.write("3\n")
        return True
    except OSError:
        return False


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump(data, out, indent=1)


def read_json(path):
    with open(path) as data:
        return json.load(data)


def ms(seconds):
    return "%.1f ms" % (seconds * 1000.0) if seconds < 10 else "%.2f s" % seconds
