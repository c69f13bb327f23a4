# The hardening that Debian, Ubuntu and Fedora build every package with
# (dpkg-buildflags, redhat-rpm-config): a stack protector, fortified C library
# calls, stack clash probes, control-flow landing pads, relocations read-only
# and bound at start, a position-independent executable. Each goes in where
# the compiler and linker take it, and not where the flags the build was given
# (CXXFLAGS, CPPFLAGS, LDFLAGS, or the same as cache variables) already choose
# it, either way: theirs are honoured, never overridden.
#
# Included from the top directory before any target, so that every target of
# the build, GoogleTest's among them, is built alike.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(MCPI_HARDENING "Build with the distributions' hardening flags" ON)

# CMake takes CXXFLAGS and LDFLAGS from the environment at the first configure,
# but not CPPFLAGS, where dpkg-buildflags puts -D_FORTIFY_SOURCE: taken here
# alike, once, for C and C++.
set(MCPI_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
  "Preprocessor flags for C and C++ (from CPPFLAGS at the first configure)")
separate_arguments(mcpi_cppflags UNIX_COMMAND "${MCPI_CPPFLAGS}")
foreach(flag IN LISTS mcpi_cppflags)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
endforeach()

# The paths of the build stay out of what it makes (debug information,
# __FILE__), so that the binaries and packages repeat from a clone in any
# folder: the source tree becomes ".", and a build tree outside it "build".
set(mcpi_prefix_maps "")
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE mcpi_binary_inside)
if(NOT mcpi_binary_inside)
  list(APPEND mcpi_prefix_maps "${PROJECT_BINARY_DIR}=build")
endif()
list(APPEND mcpi_prefix_maps "${PROJECT_SOURCE_DIR}=.")
check_cxx_compiler_flag(-ffile-prefix-map=a=b MCPI_HAVE_FILE_PREFIX_MAP)
if(MCPI_HAVE_FILE_PREFIX_MAP)
  list(TRANSFORM mcpi_prefix_maps PREPEND "-ffile-prefix-map=")
else()
  check_cxx_compiler_flag(-fdebug-prefix-map=a=b MCPI_HAVE_DEBUG_PREFIX_MAP)
  check_cxx_compiler_flag(-fmacro-prefix-map=a=b MCPI_HAVE_MACRO_PREFIX_MAP)
  set(maps "")
  foreach(map IN LISTS mcpi_prefix_maps)
    if(MCPI_HAVE_DEBUG_PREFIX_MAP)
      list(APPEND maps "-fdebug-prefix-map=${map}")
    endif()
    if(MCPI_HAVE_MACRO_PREFIX_MAP)
      list(APPEND maps "-fmacro-prefix-map=${map}")
    endif()
  endforeach()
  set(mcpi_prefix_maps ${maps})
endif()
foreach(flag IN LISTS mcpi_prefix_maps)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
endforeach()

if(NOT MCPI_HARDENING)
  return()
endif()
# MSVC and clang-cl take none of these spellings; /GS, their stack protector,
# is on by default.
if(MSVC)
  return()
endif()

# The flags the build was given: the environment's, the cache's, and those of
# the build type.
string(TOUPPER "${CMAKE_BUILD_TYPE}" mcpi_build_type)
set(mcpi_given_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${mcpi_build_type}} ${MCPI_CPPFLAGS} ")
set(mcpi_given_link_flags " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${mcpi_build_type}} ")

# Adds a compile and link option for C and C++ unless the given flags match
# the regular expression of its family, and only where the compiler takes it
# and a program built with it links: with the stack protector, mingw-w64 needs
# the flag at the link too, which brings in libssp.
function(mcpi_harden_compile flag family)
  if(mcpi_given_flags MATCHES "${family}")
    message(STATUS "Hardening: ${flag} left to the flags given")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "MCPI_HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have}_OPTION)
  if(NOT ${have}_OPTION)
    return()
  endif()
  set(CMAKE_REQUIRED_FLAGS ${flag})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
  # A local array and a call through a pointer: what the stack protector
  # guards and the control-flow checks mark.
  check_cxx_source_compiles("
    #include <cstring>
    int last(const char* s) { char b[64]; std::strncpy(b, s, sizeof b - 1); b[63] = 0; return b[std::strlen(b) / 2]; }
    int (*volatile pick)(const char*) = last;
    int main(int, char** argv) { return pick(argv[0]); }" ${have}
    FAIL_REGEX "not supported" "ignored" "unused")
  if(${have})
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
    add_link_options("$<$<LINK_LANGUAGE:C,CXX>:${flag}>")
  endif()
endfunction()

mcpi_harden_compile(-fstack-protector-strong " -f(no-)?stack-protector")
# Windows probes every page of a large frame itself (___chkstk_ms), and the
# mingw-w64 GCC 12 fails on its unwind tables with -fstack-clash-protection.
if(NOT WIN32)
  mcpi_harden_compile(-fstack-clash-protection " -f(no-)?stack-clash-protection")
endif()
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF"
    AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  # Intel's CET: endbr64 at every indirect branch target, and shadow stack
  # compatibility, as marked in the ELF notes.
  mcpi_harden_compile(-fcf-protection " -f(no-)?cf-protection")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  # The same for AArch64: BTI landing pads and PAC return addresses, no-ops
  # on CPUs without them.
  mcpi_harden_compile(-mbranch-protection=standard " -mbranch-protection")
endif()

# _FORTIFY_SOURCE: glibc's checked forms of the string and stdio calls whose
# buffer sizes the compiler knows. Level 3 (glibc 2.34, GCC 12, Clang 9) also
# checks sizes known only at run time. glibc acts on it only in optimised code
# and warns elsewhere, so it goes only into the configurations that optimise;
# not under a sanitizer, whose interceptors the checked forms would bypass;
# and not where the flags given or the compiler itself define it already.
# Other C libraries (mingw-w64, musl) get none.
set(mcpi_fortify_level "")
if(mcpi_given_flags MATCHES "_FORTIFY_SOURCE")
  message(STATUS "Hardening: _FORTIFY_SOURCE left to the flags given")
elseif(mcpi_given_flags MATCHES " -fsanitize=")
  message(STATUS "Hardening: no _FORTIFY_SOURCE under a sanitizer")
else()
  set(CMAKE_REQUIRED_FLAGS "-O2 ${MCPI_CPPFLAGS}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("
    #include <cstdio>
    #ifndef _FORTIFY_SOURCE
    #error not defined
    #endif
    int main() {}" MCPI_FORTIFY_PREDEFINED)
  if(MCPI_FORTIFY_PREDEFINED)
    message(STATUS "Hardening: _FORTIFY_SOURCE left to the compiler's own definition")
  else()
    foreach(level 3 2)
      set(CMAKE_REQUIRED_DEFINITIONS -D_FORTIFY_SOURCE=${level})
      check_cxx_source_compiles("
        #include <cstdio>
        #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL != ${level}
        #error not this level
        #endif
        int main() {}" MCPI_HAVE_FORTIFY_SOURCE_${level})
      if(MCPI_HAVE_FORTIFY_SOURCE_${level})
        set(mcpi_fortify_level ${level})
        break()
      endif()
    endforeach()
  endif()
  unset(CMAKE_REQUIRED_DEFINITIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
endif()
if(mcpi_fortify_level)
  # The configurations whose flags make the compiler optimise.
  set(mcpi_optimised_configs "")
  if(CMAKE_CONFIGURATION_TYPES)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  else()
    set(configs ${CMAKE_BUILD_TYPE})
  endif()
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" upper)
    string(MAKE_C_IDENTIFIER "MCPI_OPTIMISED_${upper}" optimised)
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_${upper}}")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("
      #ifndef __OPTIMIZE__
      #error not optimised
      #endif
      int main() {}" ${optimised})
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_QUIET)
    if(${optimised})
      list(APPEND mcpi_optimised_configs ${config})
    endif()
  endforeach()
  if(mcpi_optimised_configs)
    string(JOIN "," configs ${mcpi_optimised_configs})
    add_compile_definitions("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:${configs}>>:_FORTIFY_SOURCE=${mcpi_fortify_level}>")
    message(STATUS "Hardening: _FORTIFY_SOURCE=${mcpi_fortify_level} in ${configs}")
  endif()
endif()

# The rest is for ELF executables alone; the PE files of Windows and
# emscripten's WebAssembly have neither these sections nor a PIE mode.
if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  return()
endif()

# Relocations read-only after start-up, and every symbol bound before main so
# that the GOT can be read-only too.
set(mcpi_link_family_relro "-z[, ]*(no)?relro")
set(mcpi_link_family_now "-z[, ]*(now|lazy)")
foreach(option relro now)
  if(mcpi_given_link_flags MATCHES "${mcpi_link_family_${option}}")
    message(STATUS "Hardening: -z ${option} left to the flags given")
    continue()
  endif()
  check_linker_flag(CXX "LINKER:-z,${option}" MCPI_HAVE_LINK_Z_${option})
  if(MCPI_HAVE_LINK_Z_${option})
    add_link_options("LINKER:-z,${option}")
  endif()
endforeach()

if(mcpi_given_flags MATCHES " -f(no-)?(pie|PIE|pic|PIC)"
    OR mcpi_given_link_flags MATCHES " -(no-|static-)?pie")
  message(STATUS "Hardening: position independence left to the flags given")
else()
  check_pie_supported(OUTPUT_VARIABLE mcpi_pie_output LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # The static libraries go only into the executables: compiled as they
    # are (-fPIE), not as for a shared library (-fPIC), whose loads through
    # the GOT would take registers in the kernels' loops.
    function(mcpi_static_libraries_as_executables directory)
      get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
          set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE OFF)
          set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS
            "$<$<COMPILE_LANGUAGE:C,CXX>:${CMAKE_CXX_COMPILE_OPTIONS_PIE}>")
        endif()
      endforeach()
      get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
      foreach(subdirectory IN LISTS subdirectories)
        mcpi_static_libraries_as_executables("${subdirectory}")
      endforeach()
    endfunction()
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}"
      CALL mcpi_static_libraries_as_executables "${PROJECT_SOURCE_DIR}")
  else()
    message(STATUS "Hardening: the linker makes no PIE: ${mcpi_pie_output}")
  endif()
endif()
