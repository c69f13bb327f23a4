# Sourced by the tools and the CI runner that read cmake/platforms.txt, the
# table of platforms and emulated CPU models (its header says what each
# field holds), after $root is set to the root of the tree (tools/lib/tool.sh
# sets it).
# shellcheck shell=bash

platform_table=${root:?}/cmake/platforms.txt

# platform_rows KIND: the rows of KIND (arch or model), one a line, without
# the kind, their fields separated by "|" with the spaces around them
# trimmed and "-" made empty. Read one with IFS='|' read -r.
platform_rows() {
  awk -F '|' -v kind="$1" '
    /^[ \t]*(#|$)/ { next }
    {
      row = ""
      for (i = 1; i <= NF; i++) {
        field = $i
        gsub(/^[ \t]+|[ \t]+$/, "", field)
        if (field == "-") field = ""
        if (i == 1) { if (field != kind) next; continue }
        row = row (i > 2 ? "|" : "") field
      }
      print row
    }
  ' "$platform_table"
}

# platform_arch NAME: the row of architecture NAME (name, processor, preset,
# toolchain, emulator, CPU option, packages, triple); fails where there is
# none.
platform_arch() {
  platform_rows arch | awk -F '|' -v name="$1" '$1 == name { print; found = 1 } END { exit !found }'
}

# platform_packages: the Debian packages of every architecture's compiler.
platform_packages() {
  platform_rows arch | awk -F '|' '$7 != "" { print $7 }' | tr ' ' '\n' | awk 'NF' | tr '\n' ' '
}

# platform_compilers: each package of an architecture's cross compiler and
# the command that shows it installed (TRIPLE-g++), one pair a line.
platform_compilers() {
  platform_rows arch | awk -F '|' '$7 != "" && $8 != "" {
    n = split($7, packages, " ")
    for (i = 1; i <= n; i++) print packages[i], $8 "-g++"
  }'
}

# platform_triples: the target triple of every architecture that has one,
# one a line, in the order of the table.
platform_triples() {
  platform_rows arch | awk -F '|' '$8 != "" { print $8 }'
}
