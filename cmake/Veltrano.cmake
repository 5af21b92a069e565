# Build conventions shared by every target of the suite.

function(vt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Reruns the target's moc step when its list of files changes: CMake's own
# rule depends only on the headers it already knew, so a header moved into
# a folder (or added) would be left without its moc code until a clean
# build. The glob re-runs the configuration when the files change; a
# changed list then drops the step's time stamp.
function(vt_autogen_on_sources target)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  list(JOIN ARGN "\n" content)
  set(old "")
  if(EXISTS ${list})
    file(READ ${list} old)
  endif()
  if(NOT old STREQUAL "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list} "${content}\n")
  endif()
endfunction()

function(vt_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# vt_library(name [LIBS ...] [SUBDIRS ...] [EXCLUDE files...]): a static
# library of every .cpp/.h in the calling folder (and in the SUBDIRS named,
# for a library kept in folders by concern) but the excluded ones, which a
# smaller library of the same folder holds.
function(vt_library name)
  cmake_parse_arguments(A "" "" "LIBS;EXTRA;EXCLUDE;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d IN LISTS A_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  foreach(f IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${name} STATIC ${srcs} ${A_EXTRA})
  vt_autogen_on_sources(${name} ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  vt_warnings(${name})
endfunction()

# vt_test(name [LIBS ...]): one GoogleTest executable of every .cpp in the
# calling folder, with the shared test main (QApplication, offscreen).
function(vt_test name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  vt_autogen_on_sources(${name} ${srcs})
  target_link_libraries(${name} PRIVATE vt_testsupport ${A_LIBS})
  vt_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# vt_program(name SOURCES ... LIBS ...): a deliverable or tool executable.
function(vt_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  vt_warnings(${name})
endfunction()

# Adds every immediate subfolder of the calling folder that has a CMakeLists.txt.
function(vt_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
