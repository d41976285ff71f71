# The fake serial camera as a tool of a build without tests, so the serial
# utility can be tried without a camera from the release build (README). The
# test build makes the same program in tests/support/ from its libraries.
find_package(Threads REQUIRED)
set(_fake_serial ${CMAKE_SOURCE_DIR}/tests/support)
add_executable(fake_serial_camera
  ${_fake_serial}/fake_serial_camera.cpp
  ${_fake_serial}/FakeSerialCamera.cpp
  ${_fake_serial}/FakeSerialPictures.cpp
  ${_fake_serial}/CameraPictures.cpp
  ${_fake_serial}/PtyLine.cpp
  ${_fake_serial}/PtyTermios.cpp)
target_include_directories(fake_serial_camera PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(fake_serial_camera PRIVATE common JPEG::JPEG Qt6::Gui util Threads::Threads)
set_target_properties(fake_serial_camera PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
