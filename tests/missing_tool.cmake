# Run by CTest in place of a test whose tool the configure did not find
# (cmake -DTOOL=... -DPACKAGE=... -P missing_tool.cmake): the test is skipped
# with its reason, and under CI, which installs every tool the tests need,
# it fails, as tests/tools/testing.sh and tools/lib/tool.sh read CI.
set(ci "$ENV{CI}")
if(NOT ci STREQUAL "" AND NOT ci STREQUAL "false" AND NOT ci STREQUAL "0")
  message(FATAL_ERROR "FAILED: needs ${TOOL} (Debian's ${PACKAGE}), which CI installs")
endif()
message("skipped: needs ${TOOL} (Debian's ${PACKAGE})")
