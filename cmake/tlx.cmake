# Build helpers shared by all targets. Sources are found by glob so that a
# new unit needs no edit here; CONFIGURE_DEPENDS re-runs the glob on build.

# tlx_moc_follows_files(<target> <files...>)
# With Ninja, moc re-runs only when a file it read before changes, so a
# header that a new glob brings in would get no moc: when the target's list
# of files changes, moc's stamp is dropped so that it runs again.
function(tlx_moc_follows_files target)
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_files.txt)
  set(_old "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
  endif()
  if(NOT _old STREQUAL "${ARGN}")
    file(WRITE ${_list_file} "${ARGN}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# tlx_library(<target> <folder> <link deps...>)
# A folder without sources yet gives an INTERFACE target, so that the layer
# order can be written down before the code exists.
function(tlx_library target dir)
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER _srcs INCLUDE REGEX "\\.(cpp|qrc)$")
  if(_srcs)
    file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    add_library(${target} ${TLX_LIBRARY_TYPE} ${_srcs} ${_hdrs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
    tlx_moc_follows_files(${target} ${_srcs} ${_hdrs})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# tlx_tests(<folder> <link deps...>)
# Each test_<unit>.cpp becomes test_<area>_<unit>; helpers shared by the
# tests of a folder live in its support_*.cpp files.
function(tlx_tests dir)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/test_*.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/support_*.cpp)
  string(REPLACE "tests/" "" _area ${dir})
  string(REPLACE "/" "_" _area ${_area})
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    string(REPLACE "test_" "" _unit ${_name})
    set(_exe test_${_area}_${_unit})
    add_executable(${_exe} ${_t} ${_support})
    target_link_libraries(${_exe} PRIVATE ${ARGN} Qt6::Test)
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/${dir})
    target_compile_definitions(${_exe} PRIVATE
      TLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      TLX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${_exe} COMMAND ${_exe})
    set_tests_properties(${_exe} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
