# The browser build, configured by emcmake (make web, or the native build's kavoryn_web target):
# the game's sources as the desktop builds them, minus the SDL rooms, plus the browser's kit and
# entry points: a module (kavoryn.js + kavoryn.wasm) for the pages and for node's verify.mjs, and
# with KAVORYN_WEB_THREADS its twin built with threads (kavoryn-mt), which the pages load instead
# where the browser lets them share memory with workers (cross-origin isolation).
# Writes KAVORYN_WEB_OUT (default build/web): the modules, the pages, the game's data and font.
set(KAVORYN_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the browser build is written")

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
# SDL's rooms and the desktop's program stay out; Letterbox is plain arithmetic and comes along.
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/platform/(sdl|present)/.*")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/platform/mixer/(AudioSystem|AudioChannel|AudioSound|AlsaQuiet)\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/platform/kit/ImageLoader\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*Windows\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/program/[^/]+\\.cpp$")
# The board is a server program of its own; the page submits to it itself (play.js), so the
# desktop's submitting over libcurl stays out.
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/(board|submit)/.*")
list(APPEND WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/present/Letterbox.cpp)

# The desktop's rooms (cmake/Rooms.cmake) and the browser's two, each source compiled with its own
# room's include roots and those of the rooms it may use, so this build too refuses an include the
# map forbids. room: its folders; and each room's view.
include(${CMAKE_SOURCE_DIR}/cmake/Rooms.cmake)
set(web_room_numeric numeric)
set(web_room_files platform/files)
set(web_room_kit platform/kit)
set(web_room_mixer platform/mixer)
set(web_room_kernels render/kernels)
set(web_room_game shell render objects modes menus input audio scores)
set(web_room_replay replay)
set(web_room_settings settings)
set(web_room_naming naming)
set(web_room_mode mode)
set(web_room_present platform/present)
set(web_room_webkit platform/web)
set(web_room_webprogram program/web)
set(web_sees_numeric numeric)
set(web_sees_files files)
set(web_sees_kit kit numeric files)
set(web_sees_mixer mixer numeric files)
set(web_sees_kernels kernels numeric)
set(web_sees_game game kit mixer kernels numeric files mode)
set(web_sees_replay replay kit game mixer kernels numeric files mode)
set(web_sees_settings settings files naming)
set(web_sees_naming naming)
set(web_sees_mode mode)
set(web_sees_present present kit numeric)
set(web_sees_webkit webkit kit mixer present numeric files)
set(web_sees_webprogram webprogram webkit present game replay kit mixer kernels numeric files mode)
set(web_placed "")
foreach(room numeric files naming mode kit mixer kernels game replay settings present webkit webprogram)
  kavoryn_room_root(${room} ${web_room_${room}})
  set(roots "")
  foreach(seen IN LISTS web_sees_${room})
    list(APPEND roots ${KAVORYN_ROOMS_DIR}/${seen})
  endforeach()
  # The planted-include test (tests/layout) reads the browser's own rooms' roots from here.
  if(room MATCHES "^web")
    list(JOIN roots "\n" lines)
    file(WRITE ${KAVORYN_ROOMS_DIR}/${room}.roots "${lines}\n")
  endif()
  foreach(folder IN LISTS web_room_${room})
    set(in_folder ${WEB_SOURCES})
    list(FILTER in_folder INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${folder}/[^/]+\\.cpp$")
    if(in_folder)
      set_source_files_properties(${in_folder} PROPERTIES INCLUDE_DIRECTORIES "${roots}")
      list(APPEND web_placed ${in_folder})
    endif()
  endforeach()
endforeach()
# A source in no room here would see no header of ours: say which, not a wall of missing headers.
set(web_unplaced ${WEB_SOURCES})
list(REMOVE_ITEM web_unplaced ${web_placed})
if(web_unplaced)
  message(FATAL_ERROR "In no room of the browser build (cmake/KavorynWeb.cmake): ${web_unplaced}")
endif()

find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_image.h not found: apt-get install libstb-dev (scripts/install-deps.sh --web)")
endif()

# The game's objects, compiled once for each kind of module: NAME, and with THREADS for the
# threaded one (its objects need WebAssembly's atomics and shared memory).
function(kavoryn_web_objects name)
  cmake_parse_arguments(ARG "THREADS" "" "" ${ARGN})
  add_library(${name} OBJECT ${WEB_SOURCES})
  # The drawing's SSE2 tier, its intrinsics turned into WebAssembly SIMD by emscripten's headers
  # and held to the same oracles as on the desktop (the em++ build of the drawing tests, the golden
  # replays under node and in Chromium). Off: the portable path, as a build without SIMD steps.
  if(KAVORYN_WEB_SIMD)
    target_compile_options(${name} PUBLIC -msimd128 -msse2)
  else()
    target_compile_definitions(${name} PUBLIC KAVORYN_PORTABLE_DRAW)
  endif()
  if(ARG_THREADS)
    target_compile_options(${name} PUBLIC -pthread)
  endif()
  # zlib's CRC-32 is the only zlib the game needs: our own, behind its header (WebCrc32.cpp).
  target_include_directories(${name} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web/zlib)
  target_include_directories(${name} SYSTEM PRIVATE ${STB_INCLUDE_DIR})
endfunction()

option(KAVORYN_WEB_SIMD "Draw with WebAssembly SIMD (the SSE2 tier) in the browser build" ON)
option(KAVORYN_WEB_THREADS "Also build the threaded module, for pages that are cross-origin isolated" ON)
kavoryn_web_objects(kavoryn_web_objects)

set(WEB_LINK_FLAGS
  -sMODULARIZE=1 -sEXPORT_NAME=KavorynModule
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString']"
  --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/WebPageCalls.js)
# The single-thread module: every page, and node's verifier. The drawing runs on the game's thread.
set(WEB_PLAIN_LINK_FLAGS ${WEB_LINK_FLAGS} -sENVIRONMENT=web,node -lnodefs.js)
# The threaded one: pages only. Its helpers come from a pool started with the module, since the
# page's thread cannot wait for a worker to start; a computer's processors less the game's
# thread, as many as the drawing takes (FrameRecorder's most), and never none.
# Growing memory costs the page's JavaScript a check on each heap access: a few per frame here.
set(WEB_THREADS_LINK_FLAGS ${WEB_LINK_FLAGS} -sENVIRONMENT=web,worker -pthread -Wno-pthreads-mem-growth
    "-sPTHREAD_POOL_SIZE=Math.max(1,Math.min(7,(navigator.hardwareConcurrency||2)-1))")

# A module and its loader, NAME.js beside the pages, from the objects of OBJECTS and the files
# after them.
function(kavoryn_web_module target name objects)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${objects})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KAVORYN_WEB_OUT})
  if(ARG_THREADS)
    target_link_options(${target} PRIVATE ${WEB_THREADS_LINK_FLAGS})
  else()
    target_link_options(${target} PRIVATE ${WEB_PLAIN_LINK_FLAGS})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/WebPageCalls.js)
endfunction()

kavoryn_web_module(kavoryn_web kavoryn kavoryn_web_objects)
# bench.html's module: the same objects and the desktop benchmark's crowded game frame.
# Linked, not just its objects taken: the benchmark's own files get the drawing's flags too.
set(WEB_BENCH_SOURCES ${CMAKE_SOURCE_DIR}/bench/GameFrames.cpp ${CMAKE_SOURCE_DIR}/bench/web/WebBench.cpp)
kavoryn_web_module(kavoryn_web_bench kavoryn-bench kavoryn_web_objects SOURCES ${WEB_BENCH_SOURCES})
if(KAVORYN_WEB_THREADS)
  kavoryn_web_objects(kavoryn_web_objects_mt THREADS)
  kavoryn_web_module(kavoryn_web_mt kavoryn-mt kavoryn_web_objects_mt THREADS)
  kavoryn_web_module(kavoryn_web_bench_mt kavoryn-bench-mt kavoryn_web_objects_mt THREADS SOURCES ${WEB_BENCH_SOURCES})
  set(WEB_BENCH_TARGETS kavoryn_web_bench kavoryn_web_bench_mt)
else()
  set(WEB_BENCH_TARGETS kavoryn_web_bench)
endif()
foreach(bench ${WEB_BENCH_TARGETS})
  target_include_directories(${bench} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_compile_definitions(${bench} PRIVATE KAVORYN_DATA_DIR="/data")
endforeach()

# The drawing's oracles and the object pass's, built by em++ and run under node on the real files
# (NODERAWFS): the module's tier held to the plain versions as the desktop's tiers are. GoogleTest
# from Debian's sources (libgtest-dev), compiled for WebAssembly here; skipped without them.
set(WEB_GTEST_DIR /usr/src/googletest/googletest)
if(EXISTS ${WEB_GTEST_DIR}/src/gtest-all.cc)
  add_library(kavoryn_web_gtest STATIC ${WEB_GTEST_DIR}/src/gtest-all.cc ${WEB_GTEST_DIR}/src/gtest_main.cc)
  target_include_directories(kavoryn_web_gtest SYSTEM PUBLIC ${WEB_GTEST_DIR}/include)
  target_include_directories(kavoryn_web_gtest PRIVATE ${WEB_GTEST_DIR})
  set(WEB_ORACLE_TESTS
    tests/render/DrawOracleTest.cpp tests/render/TurnedSpriteRoundingTest.cpp tests/render/DrawTest.cpp
    tests/render/DrawFrameTest.cpp tests/render/GridTest.cpp tests/render/PushGridOracleTest.cpp
    tests/render/DeferredBlitsTest.cpp tests/render/kernels/TierChoiceTest.cpp
    tests/shell/WorldDrawingOracleTest.cpp tests/objects/ObjectPassOracleTest.cpp tests/objects/CollisionTest.cpp)
  list(TRANSFORM WEB_ORACLE_TESTS PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(kavoryn_web_oracles ${WEB_ORACLE_TESTS})
  target_include_directories(kavoryn_web_oracles PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(kavoryn_web_oracles PRIVATE KAVORYN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  target_link_libraries(kavoryn_web_oracles PRIVATE kavoryn_web_objects kavoryn_web_gtest)
  target_link_options(kavoryn_web_oracles PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                      --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/WebPageCalls.js)
  set_target_properties(kavoryn_web_oracles PROPERTIES SUFFIX ".js")
endif()

# The pages, the game's data and its font (cmake/WebFont.cmake, its licence shipped with it)
# beside the module.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/game/*)
include(${CMAKE_SOURCE_DIR}/cmake/WebFont.cmake)
file(GLOB_RECURSE WEB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/images/* ${CMAKE_SOURCE_DIR}/data/sounds/*)
add_custom_command(
  OUTPUT ${KAVORYN_WEB_OUT}/data/manifest.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KAVORYN_WEB_OUT}/data ${KAVORYN_WEB_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/images ${KAVORYN_WEB_OUT}/data/images
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/sounds ${KAVORYN_WEB_OUT}/data/sounds
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/icons/hicolor/64x64/apps/kavoryn.png ${KAVORYN_WEB_OUT}/icon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_FONT} ${KAVORYN_WEB_OUT}/fonts/game.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_FONT_LICENCE} ${KAVORYN_WEB_OUT}/fonts/LICENCE
  COMMAND ${CMAKE_COMMAND} -DDATA=${KAVORYN_WEB_OUT}/data -P ${CMAKE_SOURCE_DIR}/cmake/WebManifest.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/WebManifest.cmake ${WEB_DATA_FILES}
  COMMENT "Copying the game's data for the browser build")
add_custom_target(kavoryn_web_files ALL
  DEPENDS ${KAVORYN_WEB_OUT}/data/manifest.json
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_FILES} ${KAVORYN_WEB_OUT}/
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KAVORYN_WEB_OUT}/replays
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/tests/replays ${KAVORYN_WEB_OUT}/replays)
