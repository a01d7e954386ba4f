# Shared part of the Windows toolchain files: Debian's mingw-w64 compilers of
# the POSIX thread model (std::thread needs it), FFmpeg from the prefix that
# tools/build-ffmpeg-windows.sh made (TAMO_FFMPEG_PREFIX), the text libraries
# (FreeType, FriBidi, HarfBuzz, libass) from the prefix that
# tools/build-text-windows.sh made (TAMO_TEXT_PREFIX), and mingw's own
# runtime linked in statically, so that the DLL and the tool need Windows'
# DLLs and those of these prefixes alone. Set TAMO_MINGW_TRIPLE before
# including it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TAMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMO_MINGW_TRIPLE}-windres)

set(TAMO_FFMPEG_PREFIX "$ENV{TAMO_FFMPEG_PREFIX}" CACHE PATH "FFmpeg cross-built for Windows")
set(TAMO_TEXT_PREFIX "$ENV{TAMO_TEXT_PREFIX}" CACHE PATH "The text libraries cross-built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMO_FFMPEG_PREFIX TAMO_TEXT_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TAMO_MINGW_TRIPLE} ${TAMO_FFMPEG_PREFIX} ${TAMO_TEXT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT TAMO_FFMPEG_PREFIX)
  message(FATAL_ERROR "TAMO_FFMPEG_PREFIX names no FFmpeg for Windows (tools/build-ffmpeg-windows.sh prints it)")
endif()
# pkg-config reads the cross FFmpeg's files and the text libraries' (where
# they are given) and nothing of the Linux system.
if(TAMO_TEXT_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${TAMO_FFMPEG_PREFIX}/lib/pkgconfig:${TAMO_TEXT_PREFIX}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "${TAMO_FFMPEG_PREFIX}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")

# libgcc, libstdc++ and winpthread go into every binary: after the
# binary's own libraries, resolved from their static archives before the
# compiler's default libraries (which name the DLLs) are searched.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# (As cache entries: the platform's defaults do not replace those.)
set(TAMO_STATIC_RUNTIME "-Wl,-Bstatic -lstdc++ -lwinpthread -Wl,-Bdynamic")
set(TAMO_WINDOWS_LIBRARIES "-lkernel32 -luser32 -lshell32 -ladvapi32")
set(CMAKE_C_STANDARD_LIBRARIES "${TAMO_STATIC_RUNTIME} ${TAMO_WINDOWS_LIBRARIES}" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "${TAMO_STATIC_RUNTIME} ${TAMO_WINDOWS_LIBRARIES}" CACHE STRING "")
