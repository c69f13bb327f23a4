"""What the figure tools of tools/measure share: the time units of Google
Benchmark's JSON, its runs as the tables take them, the best-and-range form
of every figure, and the kernels of a build as its which-kernel describes
them. The tools run python3 with tools/lib on PYTHONPATH."""
import json
import subprocess

# Milliseconds in one of each time unit that Google Benchmark writes.
UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def kernels(which_kernel, runner=()):
    """The kernels of a build, slowest first, as its `which-kernel --list`
    prints them (run through `runner`, an emulator's command, where one is
    given): one dict for each, with name, runs (a bool), needs (a list of
    feature names), instructions and label."""
    out = subprocess.run([*runner, which_kernel, "--list"], check=True, capture_output=True,
                         text=True).stdout
    listed = []
    for line in out.splitlines():
        name, runs, needs, instructions, label = line.split("\t")[:5]
        listed.append({"name": name, "runs": runs == "yes",
                       "needs": [] if needs == "-" else needs.split(","),
                       "instructions": instructions, "label": label})
    if not listed:
        raise RuntimeError(f"{which_kernel} --list names no kernel")
    return listed


def labels(which_kernel, runner=()):
    """{name: label} of the kernels of a build, as its which-kernel gives them."""
    return {k["name"]: k["label"] for k in kernels(which_kernel, runner)}


def benchmark_runs(path):
    """The runs of a benchmark JSON file that are measurements: (name, time in
    ms, label), leaving out aggregates (means, medians) and failed runs."""
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            yield b["name"], b["real_time"] * UNIT[b["time_unit"]], b.get("label", "")


def digits(value):
    """Decimals that keep three significant digits, or the whole number."""
    return 0 if value >= 100 else 1 if value >= 10 else 2


def figure(best, samples, unit="", places=None):
    """The best figure, and its range over the rounds where there are more:
    "27.4 ms (27.4-40.2)"."""
    d = digits(best) if places is None else places
    text = f"{best:.{d}f}{unit}"
    if len(samples) > 1:
        text += f" ({min(samples):.{d}f}-{max(samples):.{d}f})"
    return text
