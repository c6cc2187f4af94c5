# The fonts the tests draw with: a fontconfig configuration that starts from the system's own (its
# folders, caches and family rules, so "monospace", "sans-serif" and "serif" resolve as they do) and
# turns away every font file that the font packages of scripts/deps did not install. Pictures then
# come out the same whatever else a machine has: fonts pulled in by other programs land in the same
# folders (the Noto families of two packages share /usr/share/fonts/truetype/noto), so the
# configuration names the packages' files one by one, as dpkg lists them. Fonts are only turned
# away, never scanned anew, so the system's font caches serve the tests as they are.
#
# nembor_test_fonts(<file>) writes the configuration to <file>.
function(nembor_test_fonts conf)
  set(deps ${PROJECT_SOURCE_DIR}/scripts/deps)
  file(STRINGS ${deps} lines)
  set(packages)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "(^| )fonts-[a-z0-9.+-]+" words "${line}")
    foreach(word IN LISTS words)
      string(STRIP "${word}" word)
      list(APPEND packages ${word})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deps})

  set(globs)
  set(missing)
  foreach(package IN LISTS packages)
    execute_process(COMMAND dpkg-query -L ${package} OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      list(APPEND missing ${package})
      continue()
    endif()
    # An upgrade of the package changes its file list, and the configuration follows it.
    if(EXISTS /var/lib/dpkg/info/${package}.list)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS /var/lib/dpkg/info/${package}.list)
    endif()
    # Every path the package holds, its folders too: fontconfig turns away a folder as it does a
    # file, and then never looks into it. Each by its whole name, so a folder's glob does not take
    # in what it holds. Fontconfig's globs know only * and ?, which no packaged path holds.
    string(REPLACE "\n" ";" paths "${listing}")
    foreach(path IN LISTS paths)
      if(path MATCHES "^/.")
        string(REPLACE "&" "&amp;" path "${path}")
        string(REPLACE "<" "&lt;" path "${path}")
        string(APPEND globs "      <glob>${path}</glob>\n")
      endif()
    endforeach()
  endforeach()
  if(missing)
    # Once scripts/deps has installed them, the next build configures again.
    list(JOIN missing " " missing)
    message(WARNING "The tests' fonts leave out packages that are not installed (scripts/deps installs them): ${missing}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS /var/lib/dpkg/status)
  endif()

  file(CONFIGURE OUTPUT ${conf} CONTENT [[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by cmake/TestFonts.cmake: the system's configuration with only the fonts of the font
     packages that scripts/deps installs. -->
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <acceptfont>
@globs@    </acceptfont>
    <rejectfont>
      <glob>*</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
]] @ONLY)
endfunction()
