# Cross-compiling for 64-bit Windows on Debian with MinGW-w64's posix-thread compilers (the
# win32-thread ones lack std::thread). KAVORYN_WINDOWS_DEPS names the prefix that
# scripts/windows-deps.sh built the static SDL2 libraries into; it is searched before MinGW's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KAVORYN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAVORYN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVORYN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVORYN_MINGW}-windres)
set(CMAKE_AR ${KAVORYN_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KAVORYN_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Carried into try_compile projects, which see only the toolchain file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAVORYN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${KAVORYN_WINDOWS_DEPS} /usr/${KAVORYN_MINGW})
set(CMAKE_PREFIX_PATH ${KAVORYN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the cross prefix's .pc files alone, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${KAVORYN_WINDOWS_DEPS}/lib/pkgconfig:/usr/${KAVORYN_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
