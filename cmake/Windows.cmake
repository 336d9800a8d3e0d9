# The Windows game, cross-compiled on Debian with MinGW-w64 (make windows): kavoryn.exe alone,
# statically linked (SDL2 and its satellites from scripts/windows-deps.sh, libgcc, libstdc++,
# winpthread), so the exe and data/ are all a player needs. Where a concern has a file per system
# (SystemFilesPosix.cpp / SystemFilesWindows.cpp and the like), the Windows one is built here;
# the rest are the Linux build's own sources.
if(NOT KAVORYN_WINDOWS_DEPS)
  message(FATAL_ERROR "KAVORYN_WINDOWS_DEPS names the libraries' prefix (scripts/windows-deps.sh prints it)")
endif()

file(GLOB_RECURSE WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER WINDOWS_SOURCES EXCLUDE REGEX ".*/src/(board|platform/web|program/web)/.*")
list(FILTER WINDOWS_SOURCES EXCLUDE REGEX ".*Posix\\.cpp$")
# The Linux sides that have a Windows twin under the same name with "Windows" (or "Fontconfig"
# for the fonts) at its end.
foreach(linux_only platform/mixer/AlsaQuiet platform/sdl/DisplayProbe submit/BoardClient settings/XdgFolders
                   platform/present/SdlFontsFontconfig platform/kit/StbPngDecoder)
  list(REMOVE_ITEM WINDOWS_SOURCES ${CMAKE_SOURCE_DIR}/src/${linux_only}.cpp)
endforeach()

# The same arithmetic as the Linux build: no fused multiply-adds, SSE2 as every x86-64 has;
# M_PI from MinGW's math.h; the Unicode forms of Windows' calls.
add_compile_definitions(_USE_MATH_DEFINES UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

set(KAVORYN_WINDOWS_STATIC -static -static-libgcc -static-libstdc++)
# Static zlib, for FreeType's dependency as for ours.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image decodes PNG with its built-in stb_image (no libpng), yet its package file still asks
# for libpng: an empty stand-in answers it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# nlohmann-json is header only: Debian's copy, seen alone (its folder's neighbours are glibc's).
find_path(KAVORYN_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT KAVORYN_NLOHMANN_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/header-only)
file(CREATE_LINK ${KAVORYN_NLOHMANN_DIR}/nlohmann ${CMAKE_BINARY_DIR}/header-only/nlohmann SYMBOLIC)

list(REMOVE_ITEM WINDOWS_SOURCES ${CMAKE_SOURCE_DIR}/src/program/main.cpp)
add_library(kavoryn_core STATIC ${WINDOWS_SOURCES})
target_include_directories(kavoryn_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(kavoryn_core SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/header-only)
target_link_libraries(kavoryn_core PUBLIC SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
                      SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static ZLIB::ZLIB
                      bcrypt shell32 ole32 winhttp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/program/CommandLine.cpp
  PROPERTIES COMPILE_DEFINITIONS "KAVORYN_VERSION=\"${PROJECT_VERSION}\"")

add_executable(kavoryn ${CMAKE_SOURCE_DIR}/src/program/main.cpp)
target_link_libraries(kavoryn PRIVATE kavoryn_core SDL2::SDL2main)
target_link_options(kavoryn PRIVATE ${KAVORYN_WINDOWS_STATIC})

# Per-frame screen and object hashes of a replay, to hold the Windows game to the Linux one.
add_executable(kavoryn_frame_trace ${CMAKE_SOURCE_DIR}/tools/frametrace/FrameTrace.cpp)
target_link_libraries(kavoryn_frame_trace PRIVATE kavoryn_core)
target_link_options(kavoryn_frame_trace PRIVATE ${KAVORYN_WINDOWS_STATIC})
