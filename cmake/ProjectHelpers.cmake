# Build helpers shared by every directory.

# Components build unchanged against the real middleware: C++14, no extensions.
function(rtc_component_standard target)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 14 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
endfunction()

# A loadable module: a shared library named exactly like the deliverable (no "lib" prefix),
# so a manager finds it as "<Name>.so".
function(rtc_loadable_module target)
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# A deliverable exports its init function and nothing else of its own, as it does on Windows:
# a program adds the symbol to its dynamic table, a module hides everything else.
function(rtc_export_init target symbol)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=${symbol}")
  else()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(WRITE ${script} "{ global: ${symbol}; local: *; };\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
  endif()
endfunction()
