# Shared helpers for the suite's targets.

# A library of the suite: shared, in the suite's library folder, installed beside the others.
function(trellanor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  # Installed, the suite's libraries find each other in their own folder.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/trellanor)
endfunction()

# A library loaded by name at run time (a transport, a service): no "lib" prefix,
# so that GRENDAL.DLL is found as grendal.so. TEST: one that only tests load, not installed.
function(trellanor_module name)
  cmake_parse_arguments(ARG "TEST" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" INSTALL_RPATH "$ORIGIN")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  if(NOT ARG_TEST)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/trellanor)
  endif()
endfunction()

function(trellanor_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# One test binary per folder of tests/. Each keeps the desktop's settings and caches in a
# folder of its own (tests/support/private_settings.cpp).
function(trellanor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/private_settings.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "TRELLANOR_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()

# A desktop entry for a program that starts without arguments. Written at install time,
# so that it names the program and its icon under whatever prefix the tree goes to.
function(trellanor_desktop_entry program title comment)
  set(entry "${CMAKE_INSTALL_DATADIR}/applications/trellanor-${program}.desktop")
  install(CODE "
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(icons \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/trellanor/icons\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\"
\"[Desktop Entry]
Type=Application
Name=${title}
Comment=${comment}
Exec=\\\"\${bin}/${program}\\\"
Icon=\${icons}/${program}.svg
Terminal=false
Categories=Network;System;Monitor;
\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\")")
endfunction()

# A header that a layer offers to the layers beside or above it that do not link it: an
# interface target whose include folder shows only those files.
function(trellanor_header_view name)
  cmake_parse_arguments(ARG "" "" "FILES;LINK" ${ARGN})
  add_library(${name} INTERFACE)
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  foreach(file ${ARG_FILES})
    get_filename_component(parent ${view}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${file})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${view}/${file} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} INTERFACE ${view})
  target_link_libraries(${name} INTERFACE ${ARG_LINK})
endfunction()

# Includes point one way, and the build holds them to it: a target of the suite's tree sees
# no longer the whole tree but a folder of the build tree that shows only its own source
# folder, and, through what it links, the folders of the targets it may use. A header of a
# layer it does not link is not found. Called once every target of the tree is defined;
# tests and benchmarks keep the whole tree.
function(trellanor_enforce_layers)
  set(folders ${ARGN})
  foreach(folder ${folders})
    string(REPLACE "/" "_" view_name ${folder})
    set(view ${CMAKE_BINARY_DIR}/layers/${view_name})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(dirs ${target} ${property})
        if(dirs)
          list(TRANSFORM dirs REPLACE "^${PROJECT_SOURCE_DIR}$" "${view}")
          set_target_properties(${target} PROPERTIES ${property} "${dirs}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
