# The rooms of docs/architecture.md, one library each, so the build itself refuses an include the
# map forbids. Every include keeps its usual spelling ("platform/kit/Kit.h"), but src/ is no
# include root: each room has a root of its own in the build tree, holding links to its folders
# under their usual paths and nothing else. A room sees its own headers and those of the rooms it
# links; any other include is "No such file". A room links PUBLIC only what its headers include,
# so a room's users do not see the rooms behind it.
set(KAVORYN_ROOMS_DIR ${CMAKE_BINARY_DIR}/rooms)

# ROOM's include root: a link to src/FOLDER at ROOT/FOLDER for each FOLDER, made at configure time.
function(kavoryn_room_root room)
  foreach(folder IN LISTS ARGN)
    set(link ${KAVORYN_ROOMS_DIR}/${room}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A link left by a checkout elsewhere is made again: it would show that checkout's headers.
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} current)
      if(NOT current STREQUAL ${CMAKE_SOURCE_DIR}/src/${folder})
        file(REMOVE ${link})
      endif()
    endif()
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# A room's sources: every .cpp directly in its folders (a folder's subfolders are rooms of their
# own, or the room names them), so a file added to a room is built with it.
function(kavoryn_room_sources out)
  set(sources "")
  foreach(folder IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    # A concern's Windows side (SystemFilesWindows.cpp beside SystemFilesPosix.cpp) is
    # cmake/Windows.cmake's.
    list(FILTER found EXCLUDE REGEX ".*Windows\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# kavoryn_room(TARGET ROOM name FOLDERS folder... [PUBLIC target...] [PRIVATE target...]
#              [EXCLUDE regex...])
function(kavoryn_room target)
  cmake_parse_arguments(ARG "" "ROOM" "FOLDERS;PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  kavoryn_room_root(${ARG_ROOM} ${ARG_FOLDERS})
  kavoryn_room_sources(sources ${ARG_FOLDERS})
  foreach(regex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${regex}")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${KAVORYN_ROOMS_DIR}/${ARG_ROOM})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  kavoryn_room_roots_file(${ARG_ROOM} ${target})
  set_property(GLOBAL APPEND PROPERTY KAVORYN_ROOM_SOURCES ${sources})
endfunction()

# Every source under src/ belongs to one room (or is named in ELSEWHERE, built by its own rule):
# a folder no room names would otherwise be compiled nowhere and fail only at the link.
function(kavoryn_rooms_cover_src)
  cmake_parse_arguments(ARG "" "" "ELSEWHERE" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
  get_property(placed GLOBAL PROPERTY KAVORYN_ROOM_SOURCES)
  foreach(source IN LISTS all)
    if(source IN_LIST placed)
      continue()
    endif()
    set(known FALSE)
    foreach(regex IN LISTS ARG_ELSEWHERE)
      if(source MATCHES "${regex}")
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
      message(FATAL_ERROR "${shown} is in no room: name its folder in a room (cmake/Rooms.cmake, "
                          "CMakeLists.txt) and in docs/architecture.md")
    endif()
  endforeach()
endfunction()

# The include roots each room's own sources are compiled with, one a line, in ROOMS_DIR/NAME.roots:
# what the planted-include test (tests/layout) compiles against.
function(kavoryn_room_roots_file name target)
  file(GENERATE OUTPUT ${KAVORYN_ROOMS_DIR}/${name}.roots
       CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\n>\n")
endfunction()
