#!/usr/bin/env python3
"""The report's result lines for a range of hit counts, computed here from
the report's own rules, against the lines of the program's code as
report-lines writes them:

    tests/report_search.py [RUNNER...] REPORT-LINES

RUNNER is the command that runs a program of the build (an emulator and its
options), where it does not run by itself. The counts are every count within
ten standard deviations of the mean of a run, and the lowest and highest
thousand, where the numbers switch to exponent notation or lose their
digits. Python's floats are IEEE doubles, as the program's are, and its %g
rounds the binary value to six significant digits as the C++ stream does,
so that any change to the order of the report's operations, or to the
stream's formatting, shows as a line that differs. Exits 1 where one does,
naming the first ones, and 2 for a mistake in the arguments."""
import math
import subprocess
import sys

TRIALS = 100_000_000
PI = 3.141592653589793  # the double nearest to pi


def expected_lines(hits):
    """The result lines and the closing line of the report for `hits`, as the
    rules give them: the count made a double first, each constant factor
    applied before the division by the trials, the estimate computed once."""
    h = float(hits)
    n = float(TRIALS)
    share = 100 * h / n
    estimate = 4 * h / n
    accuracy = 4 * math.sqrt(h) / n
    error = PI - estimate
    return [
        "Liczba trafien: %d (%s%%)" % (hits, "%g" % share),
        "Wynik obliczen Pi = %g" % estimate,
        "Dokladnosc: %g" % accuracy,
        "Blad obliczen: %g" % error,
        "OK.",
    ]


def ranges():
    """(low, high) of the counts compared."""
    p = math.pi / 4
    mean = TRIALS * p
    spread = 10 * math.sqrt(TRIALS * p * (1 - p))
    return [(0, 1000), (math.floor(mean - spread), math.ceil(mean + spread)),
            (TRIALS - 1000, TRIALS)]


def main(argv):
    if len(argv) < 2:
        print("usage: report_search.py [RUNNER...] REPORT-LINES", file=sys.stderr)
        return 2
    command = argv[1:]
    compared = 0
    differing = []
    for low, high in ranges():
        run = subprocess.run([*command, str(low), str(high)], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"report_search: {' '.join(command)} {low} {high} exited with status "
                  f"{run.returncode}: {run.stderr.strip()}", file=sys.stderr)
            return 1
        lines = run.stdout.splitlines()
        if len(lines) != high - low + 1:
            print(f"report_search: {len(lines)} lines for the {high - low + 1} counts from "
                  f"{low} to {high}", file=sys.stderr)
            return 1
        for hits, line in zip(range(low, high + 1), lines):
            fields = line.split("\t")
            if fields[0] != str(hits) or fields[1:] != expected_lines(hits):
                differing.append((hits, fields[1:]))
            compared += 1
    for hits, fields in differing[:10]:
        print(f"FAILED: {hits} hits: the program writes {fields}, the rules give "
              f"{expected_lines(hits)}", file=sys.stderr)
    if differing:
        print(f"report_search: {len(differing)} of {compared} hit counts differ", file=sys.stderr)
        return 1
    print(f"report_search: the lines of all {compared} hit counts are those the rules give")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
