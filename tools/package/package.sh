# Sourced by the package tools, after tools/lib/tool.sh: what they read
# alike from the logs of the package builds.
# shellcheck shell=bash

# suite_passed LOG: whether the build's log LOG holds ctest's summary of a
# whole suite that passed, "100% tests passed, 0 tests failed out of N"
# (on standard output), and nothing less: a failing test that the build let
# pass shows as a lower share.
suite_passed() {
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$1") || {
    echo "no test suite ran"
    return 1
  }
  echo "$summary"
  ! grep -q -v -x -E '100% tests passed, 0 tests failed out of [0-9]+' <<<"$summary"
}

# skipped_tests LOG: the tests that ctest did not run or that skipped, one
# a line, from its summary in LOG.
skipped_tests() {
  sed -n -E 's/^[[:space:]]+[0-9]+ - ([^ ]+) \((Skipped|Not Run|Disabled)\)$/\1 (\2)/p' "$1" | sort -u
}

# same_report ROW...: each ROW, in the form of check-same-report's --run
# (NAME|PROGRAM|RUNNER|KERNEL|WHAT), must print the native release build's
# report for the same frozen seconds; check-same-report is the one
# implementation of that comparison.
same_report() {
  local args=() row
  for row in "$@"; do
    args+=(--run "$row")
  done
  tools/check/check-same-report --only "${args[@]}"
}
