# A 64-bit time_t wherever the C library has one. The program seeds from the
# clock in whole seconds, and a 32-bit time_t ends at 2038-01-19 03:14:07 UTC:
# after it time() fails and every run seeds the same stream. glibc on 32-bit
# targets (armhf, i386) keeps the 32-bit type unless _TIME_BITS=64 asks for
# the other, which it allows only with _FILE_OFFSET_BITS=64 (glibc manual,
# "Feature Test Macros"). The definitions go to everything this directory and
# those below it compile, GoogleTest built from its sources among them, so
# that all of the build agrees on the type.
include(CheckCXXSourceCompiles)

set(time_t_probe "#include <ctime>
static_assert(sizeof(std::time_t) >= 8, \"32-bit time_t\");
int main() { return 0; }")
check_cxx_source_compiles("${time_t_probe}" MCPI_TIME_T_HAS_64_BITS)
if(NOT MCPI_TIME_T_HAS_64_BITS)
  set(CMAKE_REQUIRED_DEFINITIONS -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64)
  check_cxx_source_compiles("${time_t_probe}" MCPI_TIME_T_HAS_64_BITS_WITH_TIME_BITS)
  unset(CMAKE_REQUIRED_DEFINITIONS)
  if(MCPI_TIME_T_HAS_64_BITS_WITH_TIME_BITS)
    add_compile_definitions(_TIME_BITS=64 _FILE_OFFSET_BITS=64)
    message(STATUS "time_t: 64 bits with _TIME_BITS=64 and _FILE_OFFSET_BITS=64")
  else()
    add_compile_definitions(MCPI_TIME_T_HAS_32_BITS_ONLY)
    message(WARNING "time_t has 32 bits and the C library offers no 64-bit one: runs after "
      "2038-01-19 03:14:07 UTC seed by their own second only where its clock wraps (read as "
      "unsigned, to 2106), and all alike where it fails")
  endif()
endif()
unset(time_t_probe)
