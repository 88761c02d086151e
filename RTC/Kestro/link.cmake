# The robot base's frame codec and the serial link (C++14, against <windows.h>).
add_library(kestro_link STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/BaseFrameCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SerialIOSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SerialIOWindows.cpp)
rtc_component_standard(kestro_link)
target_include_directories(kestro_link PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src)
target_link_libraries(kestro_link PUBLIC win32 Threads::Threads)
