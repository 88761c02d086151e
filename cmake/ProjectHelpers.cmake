# Build helpers shared by every directory.

# Components build unchanged against the real middleware: C++14, no extensions.
function(rtc_component_standard target)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 14 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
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

# One component under RTC/, in the shape every component has:
#   RULE     a static library of the component's own logic, free of the middleware, with src/ as
#            its include directory; RULE_LINKS are what it builds on.
#   LIBRARY  an object library with the class (src/<Class>.cpp) and its profile and init function
#            (src/<Class>Init.cpp), built into each deliverable; LIBRARY_LINKS are added to it.
#   PROGRAM  the standalone program, src/<PROGRAM>.cpp.
#   MODULE   optional: the loadable module, named exactly like the deliverable (no "lib" prefix) so
#            a manager finds it as "<MODULE>.so", with rtcd.conf generated beside it from
#            rtcd.conf.in.
# Program and module export <Class>Init alone; every target is C++14.
#
#   rtc_component(<Class> RULE <target> <source>... [RULE_LINKS <lib>...]
#                 LIBRARY <target> [LIBRARY_LINKS <lib>...] PROGRAM <name> [MODULE <name>])
function(rtc_component class)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY;PROGRAM;MODULE" "RULE;RULE_LINKS;LIBRARY_LINKS")
  list(POP_FRONT arg_RULE rule)
  if(NOT rule OR NOT arg_RULE OR NOT arg_LIBRARY OR NOT arg_PROGRAM OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "rtc_component(${class}): needs RULE <target> <source>..., LIBRARY and "
                        "PROGRAM; unexpected: ${arg_UNPARSED_ARGUMENTS}")
  endif()

  add_library(${rule} STATIC ${arg_RULE})
  target_include_directories(${rule} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${rule} PUBLIC ${arg_RULE_LINKS})
  rtc_component_standard(${rule})

  add_library(${arg_LIBRARY} OBJECT src/${class}.cpp src/${class}Init.cpp)
  target_link_libraries(${arg_LIBRARY} PUBLIC ${rule} rtm ${arg_LIBRARY_LINKS})
  rtc_component_standard(${arg_LIBRARY})

  add_executable(${arg_PROGRAM} src/${arg_PROGRAM}.cpp)
  target_link_libraries(${arg_PROGRAM} PRIVATE ${arg_LIBRARY})
  rtc_export_init(${arg_PROGRAM} ${class}Init)
  rtc_component_standard(${arg_PROGRAM})

  if(arg_MODULE)
    add_library(${arg_MODULE} MODULE)
    target_link_libraries(${arg_MODULE} PRIVATE ${arg_LIBRARY})
    rtc_export_init(${arg_MODULE} ${class}Init)
    set_target_properties(${arg_MODULE} PROPERTIES PREFIX "")
    rtc_component_standard(${arg_MODULE})
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/rtcd.conf INPUT rtcd.conf.in)
  endif()
endfunction()

# A copy of a component's program whose <Class>Init registers a factory that yields no instance,
# for tests of the program's create-failure path. LINKS are what the program's sources need.
#
#   rtc_no_instance_program(<target> <Class> <program source> [LINKS <lib>...])
function(rtc_no_instance_program target class program_source)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LINKS")
  get_filename_component(source_dir ${program_source} DIRECTORY)
  add_executable(${target} ${program_source} ${PROJECT_SOURCE_DIR}/testing/src/NoInstanceInit.cpp)
  target_include_directories(${target} PRIVATE ${source_dir})
  target_link_libraries(${target} PRIVATE rtm ${arg_LINKS})
  target_compile_definitions(${target} PRIVATE NO_INSTANCE_TYPE="${class}"
                                                NO_INSTANCE_INIT=${class}Init)
  rtc_component_standard(${target})
endfunction()
