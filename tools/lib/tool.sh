# Sourced by every shell tool under tools/, right after its `set -euo
# pipefail`: it moves to the root of the tree, and holds what all the tools
# do alike, so that each keeps the same rules:
#
#   --help prints the tool's header comment and exits 0 (tool_help);
#   a bad argument is one line on the standard error and status 2
#   (usage_error); a failure is one line and status 1 (die);
#   numbers are checked and bounded before any work (whole_number);
#   no tool writes a tracked file unless given its path: defaults go under
#   build/ (output_file);
#   under CI a tool that a check needs and the machine lacks is a failure,
#   elsewhere a reason to skip (ci_is_on, the one reading of CI).
# shellcheck shell=bash

# A failing command inside a command substitution ends the tool too, as
# errexit ends it elsewhere.
shopt -s inherit_errexit

tool_path=$(readlink -f "$0")
tool_name=${tool_path##*/}
caller_dir=$PWD
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD
# The tool as it is run from the root: tools/measure/speed-table.
tool_command=${tool_path#"$root"/}

# The header comment of the tool: its lines from the second up to `set -euo
# pipefail`, without their "# ".
tool_help() {
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//p}' "$tool_path"
}

# Exits 0 with the help where the first argument asks for it.
help_if_asked() {
  if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    tool_help
    exit 0
  fi
}

# usage_error MESSAGE: a mistake in the arguments, said in one line.
usage_error() {
  echo "$tool_name: $*; see $tool_command --help" >&2
  exit 2
}

# die MESSAGE: a failure, said in one line.
die() {
  echo "$tool_name: $*" >&2
  exit 1
}

# Whether this runs under CI, as CI systems set the variable: any value but
# empty, "false" and "0".
ci_is_on() {
  [[ -n ${CI:-} && $CI != false && $CI != 0 ]]
}

# needs COMMAND[:PACKAGE]...: fails, naming the Debian package, where a
# command is missing.
needs() {
  local item command package
  for item in "$@"; do
    command=${item%%:*}
    package=${item#*:}
    command -v "$command" >/dev/null || die "needs $command (Debian's $package)"
  done
}

# whole_number VALUE LOW HIGH: whether VALUE is a whole number in decimal
# digits from LOW to HIGH (HIGH at most 10^18, within bash's arithmetic).
whole_number() {
  local value=$1 low=$2 high=$3
  [[ $value =~ ^[0-9]+$ ]] || return 1
  value=${value#"${value%%[!0]*}"}
  value=${value:-0}
  ((${#value} <= 18 && value >= low && value <= high))
}

# given_path PATH: a path given on the command line, as from the folder the
# tool was started in.
given_path() {
  case $1 in
    /*) echo "$1" ;;
    *) echo "$caller_dir/$1" ;;
  esac
}

# output_file PATH: fails before any work where PATH cannot be a file the
# tool writes: its folder missing, or PATH a folder itself. The write may
# still fail at the end, and then says so (write_output).
output_file() {
  local path=$1 dir
  [ -n "$path" ] || usage_error "the output path is empty"
  dir=$(dirname -- "$path")
  [ -d "$dir" ] || die "cannot write $path: no folder $dir"
  [ ! -d "$path" ] || die "cannot write $path: it is a folder"
}

# write_output FROM TO: copies the finished file FROM to TO, or fails with
# the reason.
write_output() {
  local why
  why=$(cp -- "$1" "$2" 2>&1) || die "cannot write $2: ${why##*: }"
}
