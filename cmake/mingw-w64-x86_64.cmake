# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, whose libstdc++ has std::thread and std::mutex). Libraries built for
# Windows are looked for in PELMAR_WINDOWS_PREFIX only, never in the Linux
# system folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELMAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELMAR_MINGW_TRIPLE}-windres)

# Carried into try_compile projects, which see only the toolchain file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELMAR_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${PELMAR_MINGW_TRIPLE} ${PELMAR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs run under wine wherever CMake or CTest runs a built program.
find_program(PELMAR_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(PELMAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELMAR_WINE})
endif()
