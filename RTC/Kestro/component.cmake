# Vehicle driver component: kinematics, the KestroRTC class, the program kestrortccomp and the
# loadable module kestrortc, with their tests.

add_library(kestro_kinematics STATIC src/Kinematics.cpp)
target_include_directories(kestro_kinematics PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
rtc_component_standard(kestro_kinematics)

add_executable(kestro_kinematics_test tests/kinematics_test.cpp)
target_link_libraries(kestro_kinematics_test PRIVATE kestro_kinematics GTest::gtest_main)
add_test(NAME kestro.kinematics COMMAND kestro_kinematics_test)
