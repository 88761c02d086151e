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
