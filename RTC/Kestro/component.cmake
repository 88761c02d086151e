# Vehicle driver component: kinematics, the KestroRTC class, the program kestrortccomp and the
# loadable module kestrortc, with their tests.
include(GoogleTest)

rtc_component(KestroRTC
  RULE kestro_kinematics src/Kinematics.cpp
  LIBRARY kestro_component
  LIBRARY_LINKS kestro_link
  PROGRAM kestrortccomp
  MODULE kestrortc)

add_executable(kestro_kinematics_test tests/kinematics_test.cpp)
target_link_libraries(kestro_kinematics_test PRIVATE kestro_kinematics GTest::gtest_main)
gtest_discover_tests(kestro_kinematics_test)

add_library(kestro_scripted_base STATIC tests/component_scripted_base.cpp)
target_include_directories(kestro_scripted_base PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(kestro_scripted_base PUBLIC util)

add_executable(kestro_component_test tests/component_test.cpp)
target_link_libraries(kestro_component_test PRIVATE kestro_component kestro_scripted_base
  rtm_testing GTest::gtest_main)
gtest_discover_tests(kestro_component_test)

add_executable(kestro_component_module_test tests/component_module_test.cpp)
target_link_libraries(kestro_component_module_test PRIVATE kestro_scripted_base rtm_testing
  GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(kestro_component_module_test PRIVATE
  KESTRORTC_MODULE_PATH="$<TARGET_FILE:kestrortc>")
add_dependencies(kestro_component_module_test kestrortc)
gtest_discover_tests(kestro_component_module_test)

# kestrortccomp's own main with a factory that yields no instance.
rtc_no_instance_program(kestrortccomp_no_instance KestroRTC
  ${CMAKE_CURRENT_SOURCE_DIR}/src/kestrortccomp.cpp LINKS kestro_link)

add_executable(kestro_component_process_test tests/component_process_test.cpp)
target_link_libraries(kestro_component_process_test PRIVATE basesim_testing GTest::gtest_main)
target_compile_definitions(kestro_component_process_test PRIVATE
  KESTRORTCCOMP_PATH="$<TARGET_FILE:kestrortccomp>"
  KESTRORTCCOMP_NO_INSTANCE_PATH="$<TARGET_FILE:kestrortccomp_no_instance>"
  RTCTL_PATH="$<TARGET_FILE:rtctl>"
  RTCD_PATH="$<TARGET_FILE:rtcd>"
  KESTRO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  KESTRO_RTCD_CONF="${CMAKE_CURRENT_BINARY_DIR}/rtcd.conf")
add_dependencies(kestro_component_process_test kestrortccomp kestrortccomp_no_instance kestrortc
  rtcd rtctl)
gtest_discover_tests(kestro_component_process_test NO_PRETTY_VALUES)
