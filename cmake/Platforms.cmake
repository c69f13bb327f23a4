# Reads cmake/platforms.txt, the table of the platforms and emulated CPU
# models (its header says what each field holds). Included by the toolchain
# files, before project(), and by tests/CMakeLists.txt.
include_guard(GLOBAL)

# mcpi_platform_rows(KIND OUT): the rows of KIND (arch or model) as a list of
# rows, each with its fields joined by "|" and trimmed, "-" made empty.
function(mcpi_platform_rows kind out)
  set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/platforms.txt)
  file(STRINGS ${table} lines)
  # What is written from the table is written again when it changes.
  if(CMAKE_PROJECT_NAME)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  endif()
  set(rows "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "|" ";" fields "${line}")
    set(trimmed "")
    foreach(field IN LISTS fields)
      string(STRIP "${field}" field)
      if(field STREQUAL "-")
        set(field "")
      endif()
      list(APPEND trimmed "${field}")
    endforeach()
    list(POP_FRONT trimmed row_kind)
    if(row_kind STREQUAL kind)
      list(JOIN trimmed "|" row)
      list(APPEND rows "${row}")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# mcpi_platform_field(ROW INDEX OUT): field INDEX (from 0) of a row that
# mcpi_platform_rows gave.
function(mcpi_platform_field row index out)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields ${index} field)
  set(${out} "${field}" PARENT_SCOPE)
endfunction()

# mcpi_platform_arch(ARCH OUT): the row of architecture ARCH, whose fields
# mcpi_platform_field reads (0 its name, 1 its processor, 2 its preset, 3
# its toolchain, 4 its emulator, 5 the emulator's CPU option, 6 its
# compiler's packages, 7 its triple); a fatal error where the table has no
# such architecture.
function(mcpi_platform_arch arch out)
  mcpi_platform_rows(arch rows)
  foreach(row IN LISTS rows)
    mcpi_platform_field("${row}" 0 name)
    if(name STREQUAL arch)
      set(${out} "${row}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No architecture '${arch}' in cmake/platforms.txt")
endfunction()

# mcpi_platform_emulator(ARCH OUT): the emulator of ARCH's programs as a
# list of words, for CMAKE_CROSSCOMPILING_EMULATOR.
function(mcpi_platform_emulator arch out)
  mcpi_platform_arch(${arch} row)
  mcpi_platform_field("${row}" 4 emulator)
  separate_arguments(emulator UNIX_COMMAND "${emulator}")
  set(${out} "${emulator}" PARENT_SCOPE)
endfunction()

# mcpi_platform_arch_of_processor(PROCESSOR OUT): the name of the
# architecture whose builds have that CMAKE_SYSTEM_PROCESSOR, or nothing.
function(mcpi_platform_arch_of_processor processor out)
  mcpi_platform_rows(arch rows)
  set(${out} "" PARENT_SCOPE)
  foreach(row IN LISTS rows)
    mcpi_platform_field("${row}" 1 row_processor)
    if(row_processor STREQUAL processor)
      mcpi_platform_field("${row}" 0 name)
      set(${out} "${name}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
