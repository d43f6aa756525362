# Cross-compiling Pelvane.exe for 32-bit Windows with MinGW-w64 (win32 threads:
# no winpthreads runtime in the exe).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
# A build folder keeps the compilers it was first made with: one made with
# the posix thread model's would go on building a different exe.
if(CMAKE_CXX_COMPILER AND NOT CMAKE_CXX_COMPILER MATCHES "-win32$")
    message(FATAL_ERROR "${CMAKE_BINARY_DIR} was made with ${CMAKE_CXX_COMPILER}; "
                        "Pelvane.exe builds with the win32 thread model: delete that folder and build again.")
endif()
find_program(CMAKE_C_COMPILER NAMES ${TOOLCHAIN_PREFIX}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOOLCHAIN_PREFIX}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOOLCHAIN_PREFIX}-windres windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
