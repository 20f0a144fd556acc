# Cross-compiling the Windows DLL (64-bit) with Debian's MinGW-w64 toolchain,
# against the universal C runtime (UCRT) that programs built with Visual
# Studio 2015 and later use, so that a FILE* such a program opens is one the
# DLL can read. The win32 thread model: the posix one's static winpthread
# needs a _setjmp the UCRT does not export, and the library starts no
# threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The compiler's own specs link the old msvcrt.dll; the same specs with the
# UCRT's import library in its place, and the headers told which runtime.
execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpspecs OUTPUT_VARIABLE vesk_specs RESULT_VARIABLE vesk_specs_failed)
if(vesk_specs_failed)
  message(FATAL_ERROR "${CMAKE_C_COMPILER} -dumpspecs failed: is g++-mingw-w64-x86-64-win32 installed?")
endif()
string(REPLACE "-lmsvcrt" "-lucrt" vesk_specs "${vesk_specs}")
file(WRITE ${CMAKE_BINARY_DIR}/ucrt.specs "${vesk_specs}")
set(vesk_ucrt_flags "-specs=${CMAKE_BINARY_DIR}/ucrt.specs -D_UCRT -D__MSVCRT_VERSION__=0xE00")
set(CMAKE_C_FLAGS_INIT "${vesk_ucrt_flags}")
set(CMAKE_CXX_FLAGS_INIT "${vesk_ucrt_flags}")

# Tests of the cross build run under wine.
find_program(VESK_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(VESK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESK_WINE})
endif()
