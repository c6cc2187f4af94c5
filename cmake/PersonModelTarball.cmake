# Takes the person segmentation networks out of the npm package's tarball, and nothing else.
#
# nembor_extract_person_models(<tarball> <destination> <result> <entry>...) lists the tarball before
# anything is written: every <entry> (a path inside the tarball, such as
# package/selfie_segmentation.tflite) must be there once, as a plain file, and the tarball may hold
# no link, no entry whose path is absolute or climbs with "..", and no other entry named like one
# of them (another .tflite file, the same path written another way, a folder of that name). Then
# only those entries are extracted, into <destination> (which must be empty), at their paths there.
# <result> is left empty on success, else says why the tarball was refused; nothing is extracted
# then.
#
# Run as a script, `cmake -DTARBALL=<file> -DDEST=<folder> -DENTRIES=<a;b> -P PersonModelTarball.cmake`
# does the same and fails, with the reason, when the tarball is refused.

function(nembor_extract_person_models tarball destination result)
  set(entries ${ARGN})
  set(${result} "" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${tarball}
    RESULT_VARIABLE failed OUTPUT_VARIABLE names ERROR_VARIABLE error)
  if(NOT failed)
    # The same entries, each line beginning with its kind: "-" a file, "d" a folder, "l" and "h" links.
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar tvf ${tarball}
      RESULT_VARIABLE failed OUTPUT_VARIABLE kinds ERROR_VARIABLE error)
  endif()
  if(failed)
    string(STRIP "${error}" error)
    set(${result} "the tarball cannot be read: ${error}" PARENT_SCOPE)
    return()
  endif()
  # Characters that CMake's lists or patterns would read as their own (and no genuine entry has).
  if(names MATCHES "[;\\\\[]")
    set(${result} "the tarball holds an entry with an unexpected character in its name" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${kinds}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[lh]")
      set(${result} "the tarball holds a link (${line})" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(REPLACE "\n" ";" lines "${names}")
  set(found)
  foreach(name IN LISTS lines)
    if(name STREQUAL "")
      continue()
    endif()
    if(name MATCHES "^/" OR name MATCHES "(^|/)\\.\\.(/|$)")
      set(${result} "the tarball holds an entry outside its folder (${name})" PARENT_SCOPE)
      return()
    endif()
    list(FIND entries "${name}" index)
    if(index GREATER -1)
      list(FIND found "${name}" seen)
      if(seen GREATER -1)
        set(${result} "the tarball holds ${name} more than once" PARENT_SCOPE)
        return()
      endif()
      list(APPEND found "${name}")
      continue()
    endif()
    # Named like one: it holds an entry's file name or ends in the same way.
    set(alike FALSE)
    foreach(entry IN LISTS entries)
      get_filename_component(file ${entry} NAME)
      get_filename_component(extension ${entry} LAST_EXT)
      string(FIND "${name}" "${file}" at)
      string(FIND "${name}" "${extension}" has_extension)
      if(at GREATER -1 OR (extension AND has_extension GREATER -1))
        set(alike TRUE)
      endif()
    endforeach()
    if(alike)
      set(${result} "the tarball holds an unexpected entry (${name})" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(entry IN LISTS entries)
    list(FIND found "${entry}" index)
    if(index EQUAL -1)
      set(${result} "the tarball has no ${entry}" PARENT_SCOPE)
      return()
    endif()
    # Its own line in the long listing is that of a plain file.
    string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" quoted "${entry}")
    if(NOT kinds MATCHES "(^|\n)-[^\n]* ${quoted}(\n|$)")
      set(${result} "${entry} in the tarball is not a plain file" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  file(GLOB present ${destination}/*)
  if(present)
    set(${result} "${destination} is not empty" PARENT_SCOPE)
    return()
  endif()
  file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${destination} PATTERNS ${entries})
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${destination}/${entry} OR NOT EXISTS ${destination}/${entry}
       OR IS_DIRECTORY ${destination}/${entry})
      set(${result} "${entry} could not be extracted" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nembor_extract_person_models(${TARBALL} ${DEST} why ${ENTRIES})
  if(why)
    message(FATAL_ERROR "${why}")
  endif()
endif()
