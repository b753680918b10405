# Cross-building the host for 64-bit Windows with mingw-w64 (Debian's posix thread model
# compilers, so that std::thread and std::mutex work). The third-party libraries come
# from scripts/windows-deps, installed under TAVRIN_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix)

if(NOT TAVRIN_WINDOWS_DEPS)
  set(TAVRIN_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps/prefix)
endif()
set(TAVRIN_WINDOWS_DEPS ${TAVRIN_WINDOWS_DEPS} CACHE PATH "Prefix of the Windows builds of the libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${TAVRIN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables carry the compiler's own run-time libraries, so that they start
# without any DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
