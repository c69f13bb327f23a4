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
# ('NAME|PROGRAM|RUNNER|KERNEL|WHAT'), must exit 0 and print the report of
# the native release build (build/release/monte-carlo-pi) with the clock
# frozen by libfaketime at 2026-12-21 00:00:00 and at 2039-01-01 00:00:00
# UTC, past the end of a 32-bit time_t. KERNEL is not asked here, and WHAT
# is report. Fails (status 1) where any row does not. This is the one place
# the package checks compare reports: tools/check/check-same-report --only
# --run ROW... takes its place once it has --run.
same_report() {
  local second row name program runner what reference out status=0 run scratch_err
  scratch_err=$(mktemp)
  [ -x build/release/monte-carlo-pi ] || {
    echo "build/release/monte-carlo-pi is missing: build it with cmake --workflow --preset release" >&2
    return 1
  }
  for second in "2026-12-21 00:00:00" "2039-01-01 00:00:00"; do
    # A clock that faketime does not freeze would seed every run alike with
    # the real second, and hide a wrong seeding.
    [ "$(TZ=UTC faketime -f "$second" date +%s)" == "$(date -u -d "$second" +%s)" ] || {
      echo "faketime does not freeze the clock at $second" >&2
      return 1
    }
    reference=$(TZ=UTC faketime -f "$second" build/release/monte-carlo-pi) || return 1
    [ "$(grep -c . <<<"$reference")" -eq 8 ] || {
      echo "build/release/monte-carlo-pi prints no eight-line report for $second" >&2
      return 1
    }
    for row in "$@"; do
      IFS='|' read -r name program runner _ what <<<"$row"
      [ "$what" == report ] || {
        echo "$name: only the report is compared here, not '$what'" >&2
        return 1
      }
      run=()
      read -ra run <<<"$runner"
      # libfaketime goes into the emulator, which answers the guest's clock
      # calls with its own C library's; the guest, of another architecture,
      # must not be given it to load.
      [[ ${run[0]:-} != qemu-* ]] || run=("${run[0]}" -U LD_PRELOAD "${run[@]:1}")
      if ! out=$(TZ=UTC faketime -f "$second" "${run[@]}" "$program" 2>"$scratch_err"); then
        echo "$name, $second UTC: exits with a failure: $(<"$scratch_err")" >&2
        status=1
      elif [ "$out" != "$reference" ]; then
        echo "$name, $second UTC: the report differs from the native release build's:" >&2
        diff <(echo "$reference") <(echo "$out") >&2 || true
        status=1
      else
        echo "$name, $second UTC: the native release build's report ($(sed -n 4p <<<"$out"))"
      fi
    done
  done
  rm -f "$scratch_err"
  return "$status"
}
