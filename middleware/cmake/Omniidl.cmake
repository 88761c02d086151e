# omniidl code generation for the middleware's IDL files.
#
# rtm_omniidl(<out_var> OUTPUT_DIR <dir> IDL_DIRS <dir>... IDLS <file.idl>...)
# Generates <name>Skel.h, <name>Skel.cpp and <name>DynSkel.cpp (TypeCodes and Any operators) per IDL
# file into OUTPUT_DIR and appends the generated sources to <out_var>.
find_program(OMNIIDL_EXECUTABLE omniidl REQUIRED)

function(rtm_omniidl out_var)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "IDL_DIRS;IDLS" ${ARGN})
  file(MAKE_DIRECTORY ${ARG_OUTPUT_DIR})
  set(include_flags)
  foreach(d ${ARG_IDL_DIRS})
    list(APPEND include_flags -I${d})
  endforeach()
  set(sources ${${out_var}})
  foreach(idl ${ARG_IDLS})
    get_filename_component(name ${idl} NAME_WE)
    set(outputs ${ARG_OUTPUT_DIR}/${name}Skel.h ${ARG_OUTPUT_DIR}/${name}Skel.cpp
                ${ARG_OUTPUT_DIR}/${name}DynSkel.cpp)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${OMNIIDL_EXECUTABLE} -bcxx -Wba -Wbh=Skel.h -Wbs=Skel.cpp -Wbd=DynSkel.cpp
              ${include_flags} -C${ARG_OUTPUT_DIR} ${idl}
      DEPENDS ${idl}
      COMMENT "omniidl ${name}.idl"
      VERBATIM)
    list(APPEND sources ${ARG_OUTPUT_DIR}/${name}Skel.cpp ${ARG_OUTPUT_DIR}/${name}DynSkel.cpp)
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
