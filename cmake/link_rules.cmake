# What a program may link, checked when the build is configured: a command-line tool stands on an
# engine and the framework's base, never on the window framework or a window program's code. The
# layers' PRIVATE/PUBLIC links already make a window symbol in such a tool a link error; this
# rule keeps anyone from adding the window libraries to its links.

# Every library `target` links, directly or through the libraries it links.
function(collect_links target out)
  set(seen ${${out}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${property})
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        collect_links(${link} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(forbid_links target)
  set(linked "")
  collect_links(${target} linked)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} must not link ${forbidden} (it links: ${linked})")
    endif()
  endforeach()
endfunction()

forbid_links(sealcheck framework_core framework_ui seal_core mesker_windows)
forbid_links(camexport framework_core framework_ui seal_core mesker_windows)
foreach(tool winmsg camfeed camcaptions)
  forbid_links(${tool} framework_core framework_ui seal_core mesker_windows camrelay_core)
endforeach()
# The tools' command-line shape is the standard library's alone: no file, no window.
forbid_links(tools_common win32 framework_base framework_core framework_ui)
