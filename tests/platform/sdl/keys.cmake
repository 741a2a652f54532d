add_executable(keys_tests
  ${CMAKE_CURRENT_LIST_DIR}/gamepad_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_map_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_device_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys_test.cpp
)
target_link_libraries(keys_tests PRIVATE sdl_keys util GTest::gtest_main)
gtest_discover_tests(keys_tests)
