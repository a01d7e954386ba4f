# Windows, 32-bit x86 (the classic host process).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAMO_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
