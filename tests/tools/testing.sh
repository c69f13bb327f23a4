# Sourced by the tests of the tools (tests/tools/*_test): runs a command and
# checks its status and output, counting the faults; the test ends with
# `finish`. A test that needs a command the machine lacks is skipped (status
# 77, which CTest reports as skipped), and under CI fails instead.
# shellcheck shell=bash

# The tools' own rules, the reading of CI among them; it moves to the root.
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/tool.sh"

faults=0
# What the last run gave: empty until the first, so that a fault found
# before any run can still be reported.
ran=""
out=""
err=""
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# needs_or_skip COMMAND:PACKAGE...
needs_or_skip() {
  local item command
  for item in "$@"; do
    command=${item%%:*}
    command -v "$command" >/dev/null && continue
    if ci_is_on; then
      echo "FAILED: needs $command (Debian's ${item#*:}), which CI installs" >&2
      exit 1
    fi
    echo "skipped: needs $command (Debian's ${item#*:})"
    exit 77
  done
}

# run CMD...: runs CMD, its status in $status, its outputs in $out and $err
# (the standard output kept byte for byte in $scratch/out).
run() {
  status=0
  "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  out=$(<"$scratch/out")
  err=$(<"$scratch/err")
  ran="$*"
}

fault() {
  echo "FAILED: $ran: $*" >&2
  [ -z "$out" ] || printf '  stdout: %s\n' "${out//$'\n'/$'\n          '}" >&2
  [ -z "$err" ] || printf '  stderr: %s\n' "${err//$'\n'/$'\n          '}" >&2
  faults=$((faults + 1))
}

expect_status() {
  [ "$status" -eq "$1" ] || fault "status $status, expected $1"
}

# expect_in TEXT PATTERN: TEXT holds PATTERN (a fixed string).
expect_in() {
  [[ $1 == *"$2"* ]] || fault "no '$2' in its output"
}

expect_not_in() {
  [[ $1 != *"$2"* ]] || fault "'$2' in its output"
}

# expect_one_line TEXT PREFIX: TEXT is one line that starts with PREFIX.
expect_one_line() {
  [[ $1 != *$'\n'* && $1 == "$2"* ]] || fault "not one line starting with '$2'"
}

finish() {
  if [ "$faults" -gt 0 ]; then
    echo "$faults faults" >&2
    exit 1
  fi
  echo "passed"
}
