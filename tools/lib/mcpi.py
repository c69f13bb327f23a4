"""What the figure tools of tools/measure share: the time units of Google
Benchmark's JSON, its runs as the tables take them, the best-and-range form
of every figure, and the kernels' names as the tables print them. The tools
run python3 with tools/lib on PYTHONPATH."""
import json

# Milliseconds in one of each time unit that Google Benchmark writes.
UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# The kernels' names (which-kernel's, the benchmarks' labels) as prose and
# tables give them.
KERNEL_NAMES = {
    "vaes512": "512-bit VAES",
    "vaes": "VAES",
    "aes-ni": "AES-NI",
    "armv8-aes": "ARMv8",
    "portable": "portable",
    "bitsliced": "bitsliced",
    "bitsliced-avx": "bitsliced, AVX form",
    "bitsliced-neon": "bitsliced NEON",
}


def kernel_name(kernel):
    """The display name of a kernel; a kernel not listed keeps its own."""
    return KERNEL_NAMES.get(kernel, kernel)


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
