# Run by CTest after the tests (CTestCustom.cmake, which tests/CMakeLists.txt
# writes into the build): names every test that was skipped, each with its
# reason, so that a run that says "100% tests passed" also says, on its last
# lines, what it did not check. The reason is the line after GoogleTest's
# "file:line: Skipped", or a shell test's line that starts with "skipped: ".
#
#   cmake -DRESULTS=FILE -P tests/skipped_tests.cmake
#
# FILE is the JUnit file the test presets have CTest write
# (output.outputJUnitFile). Without it (a plain `ctest`) this prints nothing:
# CTest's own list of the tests that did not run still stands above.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED RESULTS OR NOT EXISTS "${RESULTS}")
  return()
endif()
file(READ "${RESULTS}" xml)

# Each test case in turn, found with string(FIND) rather than made into a
# list: a test's output may hold the ";" and "[" that lists split on.
set(lines "")
set(count 0)
while(TRUE)
  string(FIND "${xml}" "<testcase " start)
  if(start EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${xml}" ${start} -1 xml)
  string(FIND "${xml}" "</testcase>" end)  # -1, the rest, for the last
  string(SUBSTRING "${xml}" 0 ${end} block)
  string(SUBSTRING "${xml}" 1 -1 xml)
  if(NOT block MATCHES "^<testcase name=\"([^\"]*)\"[^>]*status=\"notrun\"")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  # A test that CTest found disabled did not run, but was not skipped.
  if(NOT block MATCHES "<skipped")
    continue()
  endif()
  set(reason "no reason printed")
  if(block MATCHES ": Skipped\n([^\n]+)")
    set(reason "${CMAKE_MATCH_1}")
  elseif(block MATCHES "(^|\n|>)skipped: ([^\n<]+)")
    set(reason "${CMAKE_MATCH_2}")
  endif()
  # The XML's escapes of the characters a reason may hold.
  foreach(pair "&lt;|<" "&gt;|>" "&quot;|\"" "&apos;|'" "&amp;|&")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(REPLACE "${from}" "${to}" name "${name}")
    string(REPLACE "${from}" "${to}" reason "${reason}")
  endforeach()
  string(APPEND lines "  ${name}: ${reason}\n")
  math(EXPR count "${count} + 1")
endwhile()

if(count GREATER 0)
  message("\nSkipped tests (${count}), each with its reason:\n${lines}")
endif()
