# WebAssembly with SIMD128 through emscripten (Debian's package, or the SDK
# that $EMSCRIPTEN names); programs of the build run under Node.js.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
find_program(MCPI_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MCPI_NODE})
if(DEFINED ENV{EMSCRIPTEN})
  set(MCPI_EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN})
else()
  set(MCPI_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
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
