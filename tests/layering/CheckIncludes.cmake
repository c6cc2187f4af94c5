# Checks every #include line of src/ against the layering: which folder may use which, and which
# folders may include the back-end libraries that the platform layers wrap.
#
#   cmake -DSOURCE_DIR=<src> -DQT_WIDGETS_DIR=<dir> -DQT_DBUS_DIR=<dir> -P CheckIncludes.cmake
#
# Prints every line that breaks the rules and fails when there is one.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Layers.cmake)

# The layer an include path names: "platform/core" for "platform/core/Json.h", "model" for
# "model/Project.h".
function(layer_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Back-end headers by their path, and Qt Widgets / D-Bus headers by the folder that holds them.
set(backend_pattern "^(libav[a-z]*|libsw[a-z]*|libpostproc|opencv2|xcb|X11|pulse|tesseract|leptonica|pocketsphinx|sphinxbase|openssl|unicode|QtWidgets|QtDBus)/|^(pocketsphinx|opencv)\\.h$")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(problems "")
foreach(source IN LISTS sources)
  if(source MATCHES "^platform/([^/]+)/")
    set(folder "platform/${CMAKE_MATCH_1}")
    set(allowed "${folder};platform;platform/widgets;platform/gui")
  elseif(source MATCHES "^([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
    if(NOT folder IN_LIST NEMBOR_LAYER_FOLDERS)
      string(APPEND problems "src/${source}: the folder ${folder} has no row in cmake/Layers.cmake\n")
    endif()
    nembor_layer_closure(${folder} allowed)
  else()
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(path "${CMAKE_MATCH_1}")
      layer_of("${path}" layer)
      if(layer STREQUAL "")
        continue()
      endif()
      nembor_layer_admits("${allowed}" "${layer}" ok)
      if(NOT ok)
        string(APPEND problems "src/${source}: ${folder} may not use ${layer}: ${line}\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(path "${CMAKE_MATCH_1}")
      if(folder MATCHES "^platform/")
        continue()
      endif()
      set(backend FALSE)
      if(path MATCHES "${backend_pattern}")
        set(backend TRUE)
      elseif(path MATCHES "^Q[A-Za-z]+$" AND (EXISTS "${QT_WIDGETS_DIR}/${path}" OR EXISTS "${QT_DBUS_DIR}/${path}"))
        set(backend TRUE)
        if(folder IN_LIST NEMBOR_WIDGET_FOLDERS AND NOT EXISTS "${QT_DBUS_DIR}/${path}")
          set(backend FALSE)
        endif()
      endif()
      if(backend)
        string(APPEND problems "src/${source}: only the platform layers include back-end headers: ${line}\n")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layering:\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files follow the layering")
