# Shared helpers for the project's targets.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# -Winvalid-pch: a target whose flags no longer match the shared precompiled header says so.
set(NEMBOR_WARNINGS -Wall -Wextra -Wshadow -Winvalid-pch)
if(NEMBOR_WERROR)
  list(APPEND NEMBOR_WARNINGS -Werror)
endif()

# Headers that almost every translation unit includes, precompiled once for the whole project (the
# libraries share one precompiled header, the test programs another with Google Test added).
set(NEMBOR_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <expected> <functional> <memory> <mutex>
  <optional> <span> <string> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
  <QString> <QStringList> <QUuid>)

# OWN_PCH: the target's back-end adds flags that change what the headers mean (-pthread's
# _REENTRANT, -fopenmp), so it cannot use the shared precompiled header and gets one of its own.
function(nembor_target_defaults target)
  cmake_parse_arguments(ARG "OWN_PCH" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${NEMBOR_WARNINGS})
  if(ARG_OWN_PCH)
    target_precompile_headers(${target} PRIVATE ${NEMBOR_PCH_HEADERS})
  else()
    nembor_shared_pch(${target})
  endif()
endfunction()

# Uses the project's one precompiled header (made by nembor_pch, whose flags match every library's).
function(nembor_shared_pch target)
  if(NOT TARGET nembor_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/nembor_pch.cpp "// The translation unit that makes the shared precompiled header.\n")
    add_library(nembor_pch OBJECT ${CMAKE_BINARY_DIR}/nembor_pch.cpp)
    target_link_libraries(nembor_pch PRIVATE Qt6::Core)
    target_compile_definitions(nembor_pch PRIVATE QT_NO_KEYWORDS)
    target_compile_options(nembor_pch PRIVATE ${NEMBOR_WARNINGS})
    target_precompile_headers(nembor_pch PRIVATE ${NEMBOR_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM nembor_pch)
endfunction()


# Fails the configuration when a library links one of ours that cmake/Layers.cmake does not let
# its folder use.
function(nembor_check_layer_links target)
  nembor_layer_of_target(${target} own)
  if(own STREQUAL "" OR own MATCHES "^platform/")
    return()
  endif()
  nembor_layer_closure(${own} allowed)
  foreach(dep IN LISTS ARGN)
    nembor_layer_of_target(${dep} layer)
    if(layer STREQUAL "" OR layer STREQUAL own)
      continue()
    endif()
    nembor_layer_admits("${allowed}" "${layer}" ok)
    if(NOT ok)
      message(FATAL_ERROR "${target} links ${dep}, but cmake/Layers.cmake does not let ${own} use ${layer}")
    endif()
  endforeach()
endfunction()

# nembor_library(<name> [OWN_PCH] [DEPS targets...] [PRIVATE_DEPS targets...] [SYSTEM_INCLUDES dirs...])
# Makes the static library nembor_<name> from the .cpp and .h files of the calling folder
# (not of its sub-folders). DEPS are the libraries whose headers the folder's own headers
# include (our layers, Qt Core and Gui); PRIVATE_DEPS and SYSTEM_INCLUDES are back-ends that only
# the folder's sources see (FFmpeg, OpenCV, X11, Qt Widgets, D-Bus...), so nothing above a layer
# compiles against what the layer wraps. A folder without sources yet gives an interface library,
# so that dependants can link it before its first file lands.
function(nembor_library name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "DEPS;PRIVATE_DEPS;SYSTEM_INCLUDES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(target nembor_${name})
  nembor_check_layer_links(${target} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    # moc does not look at a header that a re-glob adds to an existing build folder (it only
    # re-runs for the files it read before), so a changed file list drops its time stamp.
    string(SHA1 list_hash "${sources}")
    if(NOT "${list_hash}" STREQUAL "${NEMBOR_SOURCES_HASH_${target}}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
      set(NEMBOR_SOURCES_HASH_${target} "${list_hash}" CACHE INTERNAL "")
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_include_directories(${target} SYSTEM PRIVATE ${ARG_SYSTEM_INCLUDES})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
    if(ARG_OWN_PCH)
      nembor_target_defaults(${target} OWN_PCH)
    else()
      nembor_target_defaults(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${target} INTERFACE QT_NO_KEYWORDS)
  endif()
  set_property(GLOBAL APPEND PROPERTY NEMBOR_LIBRARIES ${target})
endfunction()

# Adds every sub-folder of the calling folder that has its own CMakeLists.txt.
function(nembor_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
