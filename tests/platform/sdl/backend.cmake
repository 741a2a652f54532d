find_package(X11 REQUIRED)
add_executable(sdl_tests
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presenting_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gamepad_window_test.cpp
)
target_link_libraries(sdl_tests PRIVATE sdl_backend rules testsupport X11::X11 GTest::gtest_main)
target_compile_definitions(sdl_tests PRIVATE PLATFORM_DEMO="$<TARGET_FILE:platform-demo>")
add_dependencies(sdl_tests platform-demo)
gtest_discover_tests(sdl_tests PROPERTIES TIMEOUT 120)

# The programs themselves on the real machine, in a copy of the data set.
if(TARGET tolvo AND TARGET picedit AND TARGET tuneedit)
  add_executable(sdl_program_tests ${CMAKE_CURRENT_LIST_DIR}/no_display_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/no_sound_test.cpp)
  target_link_libraries(sdl_program_tests PRIVATE assets testsupport GTest::gtest_main)
  target_compile_definitions(sdl_program_tests PRIVATE TOLVO="$<TARGET_FILE:tolvo>"
                             PICEDIT="$<TARGET_FILE:picedit>" TUNEEDIT="$<TARGET_FILE:tuneedit>")
  add_dependencies(sdl_program_tests tolvo picedit tuneedit)
  gtest_discover_tests(sdl_program_tests PROPERTIES TIMEOUT 120)
endif()
