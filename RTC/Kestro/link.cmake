# The robot base's frame codec and the serial link (C++14, against <windows.h>).
add_library(kestro_link STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/BaseFrameCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SerialIOSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SerialIOWindows.cpp)
rtc_component_standard(kestro_link)
target_include_directories(kestro_link PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src)
target_link_libraries(kestro_link PUBLIC win32 Threads::Threads)

include(GoogleTest)
add_executable(codec_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/codec_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/codec_packet_reader_test.cpp)
target_link_libraries(codec_tests PRIVATE kestro_link GTest::gtest_main)
gtest_discover_tests(codec_tests TEST_PREFIX "codec." NO_PRETTY_VALUES)

# Capture of the link's console output, and basesim, for the link tests and the link benchmark.
add_library(kestro_link_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/link_test_support.cpp)
target_include_directories(kestro_link_testing PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
target_link_libraries(kestro_link_testing PUBLIC basesim_testing)

add_executable(link_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/link_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/link_support_test.cpp)
target_link_libraries(link_tests PRIVATE kestro_link kestro_link_testing win32_testing
  GTest::gtest_main)
gtest_discover_tests(link_tests TEST_PREFIX "link." NO_PRETTY_VALUES PROPERTIES TIMEOUT 60)

# The fuzz target needs clang's libFuzzer; the test builds it with clang++ directly, whatever
# compiler builds the rest, and reports itself skipped where clang++ is missing.
find_program(KESTRO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
add_test(NAME codec_fuzz
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/fuzz/run_codec_fuzz.sh "${KESTRO_CLANGXX}"
          ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/codec_fuzz 200000)
set_tests_properties(codec_fuzz PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
