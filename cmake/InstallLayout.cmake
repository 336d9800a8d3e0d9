# Where everything installs, in one place for the game's rules (packaging/CMakeLists.txt) and the
# board's (cmake/Board.cmake): the board verifies with the game's data, so its compiled-in default
# is the folder the game's own install rule fills, derived from the same variables. Paths follow
# GNUInstallDirs, so CMAKE_INSTALL_PREFIX (or `cmake --install --prefix`) and DESTDIR move the
# whole tree. Two layouts:
#   make install (the default): PREFIX/bin/kavoryn and PREFIX/share/kavoryn, where a user's PATH
#     looks, ~/.local/bin included; the board's page and the browser build beside the data.
#   KAVORYN_DEBIAN_LAYOUT=ON (packaging/build-deb.sh, make package): Debian's place for games,
#     /usr/games/kavoryn and /usr/share/games/kavoryn; the board, not a game, in /usr/bin with its
#     files in /usr/share/kavoryn-board, the folder of its own package.
include(GNUInstallDirs)

option(KAVORYN_DEBIAN_LAYOUT "Install as the Debian packages do (/usr/games, share/games, share/kavoryn-board)" OFF)
if(KAVORYN_DEBIAN_LAYOUT)
  set(KAVORYN_GAME_BINDIR games)
  set(KAVORYN_GAME_DATADIR ${CMAKE_INSTALL_DATADIR}/games/kavoryn)
  set(KAVORYN_BOARD_PAGEDIR ${CMAKE_INSTALL_DATADIR}/kavoryn-board/page)
  set(KAVORYN_BOARD_WEBDIR ${CMAKE_INSTALL_DATADIR}/kavoryn-board/web)
else()
  set(KAVORYN_GAME_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KAVORYN_GAME_DATADIR ${CMAKE_INSTALL_DATADIR}/kavoryn)
  set(KAVORYN_BOARD_PAGEDIR ${CMAKE_INSTALL_DATADIR}/kavoryn/board)
  set(KAVORYN_BOARD_WEBDIR ${CMAKE_INSTALL_DATADIR}/kavoryn/web)
endif()
set(KAVORYN_GAME_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${KAVORYN_GAME_DATADIR})
# systemd reads units from PREFIX/lib/systemd/system for /usr and /usr/local alike (not LIBDIR,
# which is multiarch on Debian).
set(KAVORYN_SYSTEMD_UNITDIR lib/systemd/system)
