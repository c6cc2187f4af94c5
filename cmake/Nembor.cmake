# Shared helpers for the project's targets.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnityGroups.cmake)

# -Winvalid-pch: a target whose flags no longer match the shared precompiled header says so.
set(NEMBOR_WARNINGS -Wall -Wextra -Wshadow -Winvalid-pch)
if(NEMBOR_WERROR)
  list(APPEND NEMBOR_WARNINGS -Werror)
endif()

# The code of test programs and benchmarks keeps line tables (a failure's backtrace names files and
# lines) but not the full debug information that the libraries and the program carry: their objects
# come out a third of the size and compile and link markedly quicker.
set(NEMBOR_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)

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

# A shared library of ours names every library it needs (not under the sanitizers, whose run-time
# the programs bring).
set(NEMBOR_SHARED_DEFS)
if(NOT NEMBOR_SANITIZE)
  set(NEMBOR_SHARED_DEFS -Wl,-z,defs)
endif()

# Our shared libraries (the platform layers) and the back-end modules are built into one folder,
# which the installed layout mirrors under <prefix>/lib/kavrel-nembor.
set(NEMBOR_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib/kavrel-nembor)

# Back-end modules are reached through entries that cmake/BackendEntries.cmake writes in x86-64
# assembly. On another processor the platform layers link their heavy libraries directly: the
# program builds and runs the same, but starting it maps every back-end.
set(NEMBOR_BACKEND_MODULES_POSSIBLE OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NEMBOR_BACKEND_MODULES_POSSIBLE ON)
endif()
option(NEMBOR_BACKEND_MODULES "Load the heavy back-ends as modules on first use (x86-64 only)"
  ${NEMBOR_BACKEND_MODULES_POSSIBLE})
if(NEMBOR_BACKEND_MODULES AND NOT NEMBOR_BACKEND_MODULES_POSSIBLE)
  message(WARNING "NEMBOR_BACKEND_MODULES is turned off: back-end modules need x86-64 and this "
    "build is for ${CMAKE_SYSTEM_PROCESSOR}.")
  set(NEMBOR_BACKEND_MODULES OFF CACHE BOOL "" FORCE)
endif()
if(NOT NEMBOR_BACKEND_MODULES)
  set(why "NEMBOR_BACKEND_MODULES=OFF")
  if(NOT NEMBOR_BACKEND_MODULES_POSSIBLE)
    set(why "they need x86-64, and this build is for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  message(STATUS "Back-end modules off (${why}): the platform layers link FFmpeg, OpenCV, "
    "Tesseract, PocketSphinx and OpenSSL directly, and the program maps them all when it starts.")
endif()

# nembor_library(<name> [OWN_PCH] [DEPS targets...] [PRIVATE_DEPS targets...] [SYSTEM_INCLUDES dirs...]
#                [MODULE_SOURCES files... MODULE_DEPS targets... [MODULE_OWN_PCH]])
# Makes the library nembor_<name> from the .cpp and .h files of the calling folder
# (not of its sub-folders): static, but shared for a platform layer (platform_*), so that a
# back-end module and the program see one copy of the layers below. DEPS are the libraries whose headers the folder's own headers
# include (our layers, Qt Core and Gui); PRIVATE_DEPS and SYSTEM_INCLUDES are back-ends that only
# the folder's sources see (FFmpeg, OpenCV, X11, Qt Widgets, D-Bus...), so nothing above a layer
# compiles against what the layer wraps. A folder without sources yet gives an interface library,
# so that dependants can link it before its first file lands.
#
# A platform layer over a heavy library names the sources that call it as MODULE_SOURCES and the
# library as MODULE_DEPS (with SYSTEM_INCLUDES for its headers): those sources become the back-end
# module nembor-<layer>.so (platform/core/BackendModule.h), loaded the first time one of its
# functions is called, and nothing that links the layer links the heavy library. MODULE_OWN_PCH as
# OWN_PCH, for the module alone.
function(nembor_library name)
  cmake_parse_arguments(ARG "OWN_PCH;MODULE_OWN_PCH" ""
    "DEPS;PRIVATE_DEPS;SYSTEM_INCLUDES;MODULE_SOURCES;MODULE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(module_sources)
  if(NEMBOR_BACKEND_MODULES)
    foreach(s IN LISTS ARG_MODULE_SOURCES)
      list(APPEND module_sources ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    endforeach()
  else()
    # Without modules the module's sources stay in the layer, which links the heavy library.
    list(APPEND ARG_PRIVATE_DEPS ${ARG_MODULE_DEPS})
    if(ARG_MODULE_SOURCES AND ARG_MODULE_OWN_PCH)
      set(ARG_OWN_PCH TRUE)
    endif()
  endif()
  if(module_sources)
    list(REMOVE_ITEM sources ${module_sources})
  endif()
  if(ARG_MODULE_SOURCES)
    nembor_check_module_sources("${sources}" "${ARG_MODULE_SOURCES}")
  endif()
  set(target nembor_${name})
  nembor_check_layer_links(${target} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(module_sources)
    set(has_cpp TRUE) # the module's entries are the layer's sources
  endif()
  if(has_cpp)
    if(name MATCHES "^platform_")
      add_library(${target} SHARED ${sources})
      set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${NEMBOR_LIBRARY_DIR}
        INSTALL_RPATH "$ORIGIN")
      # Calls inside the library bind to the library's own functions when it is loaded.
      target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions ${NEMBOR_SHARED_DEFS})
      install(TARGETS ${target} LIBRARY DESTINATION lib/kavrel-nembor)
    else()
      add_library(${target} STATIC ${sources})
    endif()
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
    nembor_check_shared_links(${target} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    if(module_sources)
      if(NOT name MATCHES "^platform_")
        message(FATAL_ERROR "${target}: only a platform layer has a back-end module")
      endif()
      string(REGEX REPLACE "^platform_" "" layer ${name})
      set(pch)
      if(ARG_MODULE_OWN_PCH)
        set(pch OWN_PCH)
      endif()
      nembor_backend_module(${layer} ${target} "${module_sources}"
        "${ARG_DEPS};${ARG_PRIVATE_DEPS};${ARG_MODULE_DEPS}" "${ARG_SYSTEM_INCLUDES}" ${pch})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${target} INTERFACE QT_NO_KEYWORDS)
  endif()
  set_property(GLOBAL APPEND PROPERTY NEMBOR_LIBRARIES ${target})
endfunction()

# Fails the configuration when a source of a layer with a back-end module calls the heavy library
# (includes its headers, or a header of the folder that does) but is not one of the module's
# sources: in the layer's library, which does not link the heavy library, it could not link.
function(nembor_check_module_sources sources module_sources)
  set(heavy_include "^[ \t]*#[ \t]*include[ \t]*<(opencv2|libav[a-z]*|libsw[a-z]*|tesseract|leptonica|pocketsphinx|sphinxbase|openssl)/")
  set(heavy_headers)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.h$")
      file(STRINGS ${s} found REGEX "${heavy_include}")
      if(found)
        get_filename_component(header ${s} NAME)
        list(APPEND heavy_headers ${header})
      endif()
    endif()
  endforeach()
  foreach(s IN LISTS sources)
    get_filename_component(file ${s} NAME)
    if(NOT s MATCHES "\\.cpp$" OR file IN_LIST module_sources)
      continue()
    endif()
    file(STRINGS ${s} found REGEX "${heavy_include}")
    foreach(header IN LISTS heavy_headers)
      file(STRINGS ${s} uses REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?${header}\"")
      list(APPEND found ${uses})
    endforeach()
    if(found)
      list(GET found 0 first)
      string(STRIP "${first}" first)
      message(FATAL_ERROR "${s} calls the back-end (${first}) but is not one of the module's sources: "
        "name ${file} under MODULE_SOURCES in ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# A shared library must not link one of our static libraries: the static code would exist once in
# the shared library and again in every program that links both.
function(nembor_check_shared_links target)
  set_property(TARGET ${target} PROPERTY NEMBOR_LINKS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY NEMBOR_SHARED_LINKS ${target})
endfunction()

# Run once every library exists (at the end of the top folder): fails on a shared library or
# module that links one of our static libraries.
function(nembor_check_shared_link_rule)
  get_property(targets GLOBAL PROPERTY NEMBOR_SHARED_LINKS)
  foreach(target IN LISTS targets)
    get_target_property(parts ${target} NEMBOR_LINKS)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "SHARED_LIBRARY|MODULE_LIBRARY")
      continue()
    endif()
    foreach(dep IN LISTS parts)
      if(dep MATCHES "^nembor_" AND TARGET ${dep})
        get_target_property(dep_type ${dep} TYPE)
        if(dep_type STREQUAL "STATIC_LIBRARY")
          message(FATAL_ERROR "${target} is shared but links the static ${dep}, whose globals would then exist twice")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Run once every library exists: tells the module loader (platform/core/BackendModule.cpp) which
# modules this build makes, so that the program can find one missing before it is needed.
function(nembor_list_backend_modules)
  get_property(names GLOBAL PROPERTY NEMBOR_BACKEND_MODULE_NAMES)
  list(SORT names)
  set(items "")
  foreach(name IN LISTS names)
    string(APPEND items "\"${name}\", ")
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/generated/platform/core)
  file(CONFIGURE OUTPUT ${folder}/BackendModuleNames.h CONTENT
    "// Written by the configuration (cmake/Nembor.cmake): the back-end modules of this build.\n#define NEMBOR_BACKEND_MODULE_NAMES ${items}\n")
  target_include_directories(nembor_platform_core PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()

# The back-end module nembor-<layer>.so of a platform layer: the layer's sources that call the heavy
# library, linked with it and with the shared libraries the layer itself uses. It does not link the
# layer's own library (which is built from the module's symbols): the layer's functions it calls
# are found in the process when the layer loads it. The layer's library gets the module's entries
# (cmake/BackendEntries.cmake), so every program that links the layer has the module built.
function(nembor_backend_module layer front sources deps includes)
  cmake_parse_arguments(ARG "OWN_PCH" "" "" ${ARGN})
  set(module nembor-${layer})
  set_property(GLOBAL APPEND PROPERTY NEMBOR_BACKEND_MODULE_NAMES ${layer})
  add_library(${module} MODULE ${sources})
  set_target_properties(${module} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${NEMBOR_LIBRARY_DIR}
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_include_directories(${module} SYSTEM PRIVATE ${includes})
  target_compile_definitions(${module} PRIVATE QT_NO_KEYWORDS)
  target_link_libraries(${module} PRIVATE ${deps})
  # The module's calls to its own functions bind inside it, not to the layer's entries.
  target_link_options(${module} PRIVATE -Wl,-Bsymbolic-functions)
  if(ARG_OWN_PCH)
    nembor_target_defaults(${module} OWN_PCH)
  else()
    nembor_target_defaults(${module})
  endif()
  nembor_check_shared_links(${module} ${deps})
  install(TARGETS ${module} LIBRARY DESTINATION lib/kavrel-nembor)

  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${module}-entries.cpp)
  add_custom_command(OUTPUT ${entries}
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${module}> -DNAME=${layer} -DNM=${CMAKE_NM}
      -DOUTPUT=${entries} -P ${PROJECT_SOURCE_DIR}/cmake/BackendEntries.cmake
    DEPENDS ${module} ${PROJECT_SOURCE_DIR}/cmake/BackendEntries.cmake
    COMMENT "Entries of ${module}"
    VERBATIM)
  set_source_files_properties(${entries} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
  target_sources(${front} PRIVATE ${entries})
  if(NOT front STREQUAL "nembor_platform_core")
    target_link_libraries(${front} PRIVATE nembor_platform_core)
  endif()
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
