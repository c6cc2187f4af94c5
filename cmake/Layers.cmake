# The one table of which folder of src/ may use which. The include check (tests/layering), the
# libraries' link lines (nembor_library checks its DEPS against it) and HACKING.md's table (checked by
# tests/layering) all follow it.
#
# uses_<folder>: the folders a folder may use directly; what those may use is allowed too. Platform
# layers may use one another. "platform" stands for every platform layer but the widget and desktop
# ones (platform/widgets, platform/gui), which a folder names when it may use them.

set(NEMBOR_LAYER_FOLDERS
  model render composition speech hidden-areas guides recording recording-ui editor guide-editor
  settings-kit window-kit editor-ui inspector guide-editor-ui home settings settings-ui services app)

set(uses_model "platform")
set(uses_render "model;platform")
set(uses_composition "render;model;platform;platform/widgets")
set(uses_speech "model;platform")
set(uses_hidden-areas "model;render;platform")
set(uses_guides "model;render;platform")
set(uses_recording "model;guides;platform;platform/widgets;platform/gui")
set(uses_recording-ui "recording;settings-kit")
set(uses_editor "composition;render;model;speech;hidden-areas;guides;guide-editor")
set(uses_guide-editor "guides;model;platform")
set(uses_settings-kit "platform;platform/widgets;platform/gui")
set(uses_window-kit "model;settings-kit;platform;platform/widgets;platform/gui")
set(uses_editor-ui "editor;window-kit;settings-kit")
set(uses_inspector "editor;window-kit;settings-kit")
set(uses_guide-editor-ui "guide-editor;window-kit;settings-kit")
set(uses_home "recording;recording-ui;model;window-kit;settings-kit")
set(uses_settings "model;settings-kit;platform")
set(uses_services "settings-kit;platform")
set(uses_settings-ui "settings;services;composition;window-kit;settings-kit")
set(uses_app "editor-ui;inspector;guide-editor-ui;home;settings-ui;guide-editor;recording-ui;recording;settings;services;editor;window-kit;settings-kit;model;platform;platform/widgets;platform/gui")

# Folders whose sources may include Qt Widgets headers besides src/platform.
set(NEMBOR_WIDGET_FOLDERS
  "settings-kit;recording-ui;window-kit;editor-ui;inspector;guide-editor-ui;home;settings-ui;app;settings;services")

# Every folder a folder may use, itself included.
function(nembor_layer_closure folder out)
  set(seen "${folder}")
  set(todo "${folder}")
  while(todo)
    list(POP_FRONT todo current)
    foreach(next IN LISTS uses_${current})
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND todo ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Whether a folder's closure (as nembor_layer_closure gives it) admits a layer.
function(nembor_layer_admits allowed layer out)
  set(ok FALSE)
  if(layer IN_LIST allowed)
    set(ok TRUE)
  elseif(layer MATCHES "^platform/" AND NOT layer MATCHES "^platform/(widgets|gui)$" AND "platform" IN_LIST allowed)
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# The folder a library target stands for: nembor_platform_gui -> platform/gui, nembor_editor_ui ->
# editor-ui; empty for a target that is none of ours.
function(nembor_layer_of_target target out)
  set(result "")
  if(target MATCHES "^nembor_platform_(.+)$")
    set(result "platform/${CMAKE_MATCH_1}")
  elseif(target MATCHES "^nembor_(.+)$")
    string(REPLACE "_" "-" candidate "${CMAKE_MATCH_1}")
    if(candidate IN_LIST NEMBOR_LAYER_FOLDERS)
      set(result "${candidate}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
