# WebAssembly with SIMD128 through emscripten (Debian's package, or the SDK
# that $EMSCRIPTEN names); programs of the build run under Node.js.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
if(DEFINED ENV{EMSCRIPTEN})
  set(MCPI_EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN})
else()
  set(MCPI_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
# Without emscripten or Node.js the configure would stop on a raw include
# error or a list of searched names, and then on errors of the compiler and
# the build tool that follow from it: one line says what to install instead
# (a message that starts with a space is not rewrapped), after the compiler
# and the build tool are named so that CMake reports nothing more.
macro(mcpi_missing what)
  find_program(CMAKE_MAKE_PROGRAM NAMES ninja ninja-build make)
  set(CMAKE_CXX_COMPILER ${MCPI_EMSCRIPTEN_ROOT}/em++)
  message(FATAL_ERROR " ${what}")
endmacro()
if(NOT EXISTS ${MCPI_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  mcpi_missing("No emscripten in ${MCPI_EMSCRIPTEN_ROOT}: install Debian's package emscripten (apt-get install emscripten), or set EMSCRIPTEN to the folder of an emscripten SDK.")
endif()
find_program(MCPI_NODE NAMES node nodejs)
if(NOT MCPI_NODE)
  mcpi_missing("No Node.js, which runs emscripten and the programs of the build: install Debian's package nodejs (apt-get install nodejs).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${MCPI_NODE})
include(${MCPI_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emscripten finds the JavaScript parser of its optimiser (acorn)
# only among Debian's Node.js modules, which Node does not search by itself.
if(NOT EXISTS ${MCPI_EMSCRIPTEN_ROOT}/node_modules/acorn AND EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# SIMD128 is a fact of the build in WebAssembly, not of the CPU: every current
# browser and Node.js 16 and later run it. A build without it takes the
# portable kernel.
set(MCPI_WASM_SIMD ON CACHE BOOL "Build for WebAssembly's 128-bit vectors (SIMD128)")
if(MCPI_WASM_SIMD)
  set(CMAKE_CXX_FLAGS_INIT -msimd128)
  set(CMAKE_C_FLAGS_INIT -msimd128)  # GoogleTest's sources need C too
endif()

# Command-line programs for Node.js: the standard streams and files are the
# process's own (NODERAWFS), so that binary output and failed writes behave as
# natively; the runtime ends at exit, flushing stdio; memory grows as a test
# needs it; and the module is compiled from its file at once, since the
# asynchronous loader of emscripten 3.1.6 tries Node 18's global fetch() on a
# file path, which fails. The web page links its program with settings of its
# own (web/CMakeLists.txt).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-sENVIRONMENT=node -sNODERAWFS=1 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0")
