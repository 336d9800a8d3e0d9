# kavoryn-board: the leaderboard server (src/board), its tests (tests/board) and benchmark
# (bench/board). Built only when its libraries are there: make board and make test install them.
# libbrotlienc: the browser build's text and module sent Brotli-compressed (StaticFiles).
pkg_check_modules(BOARD_LIBS IMPORTED_TARGET cpp-httplib sqlite3 libargon2 libbrotlienc)
find_package(nlohmann_json 3 QUIET)
if(EXISTS ${CMAKE_SOURCE_DIR}/src/board/store/PostgresStore.cpp)
  pkg_check_modules(BOARD_PQ IMPORTED_TARGET libpq)
else()
  set(BOARD_PQ_FOUND FALSE)
endif()
if(NOT BOARD_LIBS_FOUND OR NOT nlohmann_json_FOUND)
  message(STATUS "kavoryn-board skipped: cpp-httplib, sqlite3, libargon2, libbrotlienc or nlohmann-json missing (make board installs them)")
  return()
endif()

file(GLOB_RECURSE BOARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/board/*.cpp)
list(FILTER BOARD_SOURCES EXCLUDE REGEX ".*/src/board/program/BoardMain\\.cpp$")
if(NOT BOARD_PQ_FOUND)
  list(FILTER BOARD_SOURCES EXCLUDE REGEX ".*/src/board/store/PostgresStore\\.cpp$")
endif()
add_library(kavoryn_board_lib STATIC ${BOARD_SOURCES})
target_link_libraries(kavoryn_board_lib PUBLIC kavoryn_core PkgConfig::BOARD_LIBS nlohmann_json::nlohmann_json)
if(BOARD_PQ_FOUND)
  target_link_libraries(kavoryn_board_lib PUBLIC PkgConfig::BOARD_PQ)
  target_compile_definitions(kavoryn_board_lib PUBLIC KAVORYN_BOARD_POSTGRES=1)
endif()

add_executable(kavoryn-board ${CMAKE_SOURCE_DIR}/src/board/program/BoardMain.cpp)
target_link_libraries(kavoryn-board PRIVATE kavoryn_board_lib)
# The installed folders first, then a checkout's own (a board run from the build tree verifies
# with the source's data). The installed game data is where the game's own install rule puts it
# (cmake/InstallLayout.cmake), so the board and the game agree in every layout. The packaged
# board knows no checkout: it would name a folder of the build machine that no user has.
if(KAVORYN_DEBIAN_LAYOUT)
  set(board_source_data "")
  set(board_source_page "")
  set(board_build_web "")
else()
  set(board_source_data ${CMAKE_SOURCE_DIR}/data)
  set(board_source_page ${CMAKE_SOURCE_DIR}/web/board)
  set(board_build_web ${CMAKE_BINARY_DIR}/web)
endif()
target_compile_definitions(kavoryn-board PRIVATE
  KAVORYN_BOARD_SOURCE_DATA="${board_source_data}"
  KAVORYN_BOARD_INSTALLED_DATA="${KAVORYN_GAME_FULL_DATADIR}"
  KAVORYN_BOARD_SOURCE_PAGE="${board_source_page}"
  KAVORYN_BOARD_INSTALLED_PAGE="${CMAKE_INSTALL_PREFIX}/${KAVORYN_BOARD_PAGEDIR}"
  KAVORYN_BOARD_BUILD_WEB="${board_build_web}"
  KAVORYN_BOARD_INSTALLED_WEB="${CMAKE_INSTALL_PREFIX}/${KAVORYN_BOARD_WEBDIR}")
# A component of its own, left out of make install and the game's .deb (players need no server):
# cmake --install build --component board. Its service files, manual and package are
# packaging/board's.
install(TARGETS kavoryn-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT board EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/board/ DESTINATION ${KAVORYN_BOARD_PAGEDIR}
        COMPONENT board EXCLUDE_FROM_ALL)

if(GTest_FOUND)
  file(GLOB_RECURSE BOARD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/*.cpp)
  if(BOARD_TEST_SOURCES)
    add_executable(kavoryn_board_tests ${BOARD_TEST_SOURCES})
    target_include_directories(kavoryn_board_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The tests decode what the board compressed (libbrotli-dev ships the decoder beside the encoder).
    pkg_check_modules(BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)
    target_link_libraries(kavoryn_board_tests PRIVATE kavoryn_board_lib GTest::gtest GTest::gtest_main PkgConfig::BROTLI_DEC)
    target_compile_definitions(kavoryn_board_tests PRIVATE KAVORYN_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                           KAVORYN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(kavoryn_board_tests
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 300
      DISCOVERY_TIMEOUT 60)
  endif()
endif()

# Fills a store directly for the benchmark and the page's tests (bench/board).
add_executable(kavoryn_board_fill ${CMAKE_SOURCE_DIR}/bench/board/BoardFill.cpp)
target_link_libraries(kavoryn_board_fill PRIVATE kavoryn_board_lib)

# The page in a real browser: headless Chromium driven by Selenium (Debian's packages).
add_test(NAME Board.PageInHeadlessChromium
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/board/page_test.py
                 --board $<TARGET_FILE:kavoryn-board> --fill $<TARGET_FILE:kavoryn_board_fill>
                 --source ${CMAKE_SOURCE_DIR} --shots ${CMAKE_BINARY_DIR}/board-shots)
set_tests_properties(Board.PageInHeadlessChromium PROPERTIES TIMEOUT 240
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# The same API tests on a throw-away PostgreSQL cluster.
if(BOARD_PQ_FOUND AND TARGET kavoryn_board_tests)
  add_test(NAME Board.ApiOnPostgreSQL
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/board/run-postgres.sh
                   $<TARGET_FILE:kavoryn_board_tests> --gtest_filter=BoardFixture.*)
  add_test(NAME Board.PageOnPostgreSQL
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/board/run-postgres.sh
                   /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/board/page_test.py
                   --board $<TARGET_FILE:kavoryn-board> --fill $<TARGET_FILE:kavoryn_board_fill>
                   --source ${CMAKE_SOURCE_DIR} --shots ${CMAKE_BINARY_DIR}/board-shots/postgresql)
  set_tests_properties(Board.ApiOnPostgreSQL Board.PageOnPostgreSQL PROPERTIES TIMEOUT 600
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endif()

# SIGTERM lets a verification in flight finish and answer; the log never holds a key.
add_test(NAME Board.SigtermFinishesInFlight
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/board/check-sigterm.sh $<TARGET_FILE:kavoryn-board> ${CMAKE_SOURCE_DIR})
set_tests_properties(Board.SigtermFinishesInFlight PROPERTIES TIMEOUT 120
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
