# kavoryn-board: the leaderboard server (src/board), its tests (tests/board) and benchmark
# (bench/board). Built only when its libraries are there: make board and make test install them.
# ICU normalises names and folds their lookalikes together (board/identity/NameKey).
# libbrotlienc: the browser build's text and module sent Brotli-compressed (StaticFiles).
pkg_check_modules(BOARD_LIBS IMPORTED_TARGET sqlite3 libargon2 icu-uc icu-i18n libbrotlienc)
# The server's HTTP is Boost.Beast on Asio (headers only); cpp-httplib is the tests' client.
find_package(Boost 1.74 QUIET)
find_package(Threads REQUIRED)
pkg_check_modules(BOARD_HTTPLIB IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json 3 QUIET)
if(EXISTS ${CMAKE_SOURCE_DIR}/src/board/store/PostgresStore.cpp)
  pkg_check_modules(BOARD_PQ IMPORTED_TARGET libpq)
else()
  set(BOARD_PQ_FOUND FALSE)
endif()
if(NOT BOARD_LIBS_FOUND OR NOT nlohmann_json_FOUND OR NOT Boost_FOUND)
  message(STATUS "kavoryn-board skipped: Boost, sqlite3, libargon2, ICU, libbrotlienc or nlohmann-json missing (make board installs them)")
  return()
endif()

file(GLOB_RECURSE BOARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/board/*.cpp)
list(FILTER BOARD_SOURCES EXCLUDE REGEX ".*/src/board/program/BoardMain\\.cpp$")
if(NOT BOARD_PQ_FOUND)
  list(FILTER BOARD_SOURCES EXCLUDE REGEX ".*/src/board/store/PostgresStore\\.cpp$")
endif()
add_library(kavoryn_board_lib STATIC ${BOARD_SOURCES})
# A room of its own (cmake/Rooms.cmake): the board sees its own folders, the replays it verifies,
# the kit and the name rule; never curl, the window or the fonts.
kavoryn_room_root(board board)
target_include_directories(kavoryn_board_lib PUBLIC ${KAVORYN_ROOMS_DIR}/board)
kavoryn_room_roots_file(board kavoryn_board_lib)
target_link_libraries(kavoryn_board_lib PUBLIC kavoryn_replay kavoryn_kit kavoryn_naming PkgConfig::BOARD_LIBS nlohmann_json::nlohmann_json
                                               Boost::headers Threads::Threads)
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

if(GTest_FOUND AND BOARD_HTTPLIB_FOUND)
  file(GLOB_RECURSE BOARD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/*.cpp)
  if(BOARD_TEST_SOURCES)
    add_executable(kavoryn_board_tests ${BOARD_TEST_SOURCES})
    target_include_directories(kavoryn_board_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The tests record the games they upload: they reach the game itself, as the board never does.
    # The name table is run through the game's settings too, so the tests reach that room as well.
    # The tests decode what the board compressed (libbrotli-dev ships the decoder beside the encoder).
    pkg_check_modules(BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)
    target_link_libraries(kavoryn_board_tests PRIVATE kavoryn_board_lib kavoryn_settings kavoryn_game kavoryn_numeric
                          PkgConfig::BOARD_HTTPLIB GTest::gtest GTest::gtest_main PkgConfig::BROTLI_DEC)
    target_compile_definitions(kavoryn_board_tests PRIVATE KAVORYN_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
                                                           KAVORYN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                           KAVORYN_BOARD_PROGRAM="$<TARGET_FILE:kavoryn-board>")
    add_dependencies(kavoryn_board_tests kavoryn-board)
    gtest_discover_tests(kavoryn_board_tests
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      # One variable a property: gtest_discover_tests splits a list value into words, which took
      # the timeout, the label and the second variable with it.
      PROPERTIES ENVIRONMENT SDL_AUDIODRIVER=dummy ENVIRONMENT_MODIFICATION SDL_VIDEODRIVER=set:dummy
                 TIMEOUT 300 LABELS quick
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
set_tests_properties(Board.PageInHeadlessChromium PROPERTIES TIMEOUT 240 LABELS e2e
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
  set_tests_properties(Board.ApiOnPostgreSQL Board.PageOnPostgreSQL PROPERTIES TIMEOUT 600 LABELS e2e
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endif()

# SIGTERM lets a verification in flight finish and answer; the log never holds a key.
add_test(NAME Board.SigtermFinishesInFlight
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/board/check-sigterm.sh $<TARGET_FILE:kavoryn-board> ${CMAKE_SOURCE_DIR})
set_tests_properties(Board.SigtermFinishesInFlight PROPERTIES TIMEOUT 120 LABELS quick
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# Slow clients, floods, a burst of first submissions and SIGTERM under load, each a row of a
# table against a board of its own (bounded, loopback); and the documented curl command as written.
add_test(NAME Board.HoldsUnderAttack
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/board/attack_test.py
                 --board $<TARGET_FILE:kavoryn-board> --source ${CMAKE_SOURCE_DIR})
set_tests_properties(Board.HoldsUnderAttack PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS e2e
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
add_test(NAME Board.DocumentedCurlSubmits
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/board/check-curl-doc.sh $<TARGET_FILE:kavoryn-board> ${CMAKE_SOURCE_DIR})
set_tests_properties(Board.DocumentedCurlSubmits PROPERTIES TIMEOUT 120 LABELS quick
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
