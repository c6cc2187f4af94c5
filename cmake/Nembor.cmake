# Shared helpers for the project's targets.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(NEMBOR_WARNINGS -Wall -Wextra -Wshadow)
if(NEMBOR_WERROR)
  list(APPEND NEMBOR_WARNINGS -Werror)
endif()

# Headers that almost every translation unit includes; compiled once per target.
set(NEMBOR_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <expected> <functional> <memory> <mutex>
  <optional> <span> <string> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
  <QString> <QStringList> <QUuid>)

function(nembor_target_defaults target)
  target_compile_options(${target} PRIVATE ${NEMBOR_WARNINGS})
  target_precompile_headers(${target} PRIVATE ${NEMBOR_PCH_HEADERS})
endfunction()

# Back-end modules (platform/core/BackendModule.h) are built into one folder, which the installed
# layout mirrors under <prefix>/lib/kavrel-nembor.
set(NEMBOR_MODULE_DIR ${CMAKE_BINARY_DIR}/lib/kavrel-nembor)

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

# nembor_library(<name> [DEPS targets...] [PRIVATE_DEPS targets...] [SYSTEM_INCLUDES dirs...])
#                [MODULE_SOURCES files... MODULE_DEPS targets...])
# Makes the static library nembor_<name> from the .cpp and .h files of the calling folder
# (not of its sub-folders). DEPS are the libraries whose headers the folder's own headers
# include (our layers, Qt Core and Gui); PRIVATE_DEPS and SYSTEM_INCLUDES are back-ends that only
# the folder's sources see (FFmpeg, OpenCV, X11, Qt Widgets, D-Bus...), so nothing above a layer
# compiles against what the layer wraps. A folder without sources yet gives an interface library,
# so that dependants can link it before its first file lands.
#
# A platform layer over a heavy library names the sources that call it as MODULE_SOURCES and the
# library as MODULE_DEPS (with SYSTEM_INCLUDES for its headers): those sources become the back-end
# module nembor-<layer>.so (platform/core/BackendModule.h), which the static library loads the
# first time it is used, and nothing that links the static library links the heavy library.
function(nembor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SYSTEM_INCLUDES;MODULE_SOURCES;MODULE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(module_sources)
  foreach(s IN LISTS ARG_MODULE_SOURCES)
    list(APPEND module_sources ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  if(module_sources)
    list(REMOVE_ITEM sources ${module_sources})
  endif()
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
    nembor_target_defaults(${target})
    if(name MATCHES "^platform_")
      # Platform layers are linked into back-end modules as well as into programs.
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(module_sources)
      string(REGEX REPLACE "^platform_" "" layer ${name})
      nembor_backend_module(${layer} ${target} "${module_sources}" "${ARG_DEPS}" "${ARG_MODULE_DEPS}"
        "${ARG_SYSTEM_INCLUDES}")
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${target} INTERFACE QT_NO_KEYWORDS)
  endif()
  set_property(GLOBAL APPEND PROPERTY NEMBOR_LIBRARIES ${target})
endfunction()

# The back-end module nembor-<layer>.so of a platform layer: the layer's sources that call the
# heavy library, linked with it, with the layer's static library and the layers that one uses
# (whose symbols stay inside the module), exporting nothing but its table. Every program depends
# on every module (nembor_depend_on_modules), since programs find them only when they run.
function(nembor_backend_module layer front sources deps module_deps includes)
  set(module nembor-${layer})
  add_library(${module} MODULE ${sources})
  set_target_properties(${module} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${NEMBOR_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_include_directories(${module} SYSTEM PRIVATE ${includes})
  target_compile_definitions(${module} PRIVATE QT_NO_KEYWORDS)
  target_link_libraries(${module} PRIVATE ${front} ${deps} ${module_deps})
  target_link_options(${module} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
  nembor_target_defaults(${module})
  set_property(GLOBAL APPEND PROPERTY NEMBOR_MODULES ${module})
  install(TARGETS ${module} LIBRARY DESTINATION lib/kavrel-nembor)
endfunction()

# Makes every program defined in `dir` and below depend on every back-end module. Called once,
# after every folder has been added.
function(nembor_depend_on_modules dir)
  get_property(modules GLOBAL PROPERTY NEMBOR_MODULES)
  if(NOT modules)
    return()
  endif()
  if(NOT TARGET nembor_modules)
    add_custom_target(nembor_modules)
    add_dependencies(nembor_modules ${modules})
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      add_dependencies(${t} nembor_modules)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    nembor_depend_on_modules(${child})
  endforeach()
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
