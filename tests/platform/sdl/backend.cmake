find_package(X11 REQUIRED)
add_executable(sdl_tests
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
)
target_link_libraries(sdl_tests PRIVATE sdl_backend testsupport X11::X11 GTest::gtest_main)
target_compile_definitions(sdl_tests PRIVATE PLATFORM_DEMO="$<TARGET_FILE:platform-demo>")
add_dependencies(sdl_tests platform-demo)
gtest_discover_tests(sdl_tests PROPERTIES TIMEOUT 120)
