add_executable(sound_tests
  ${CMAKE_CURRENT_LIST_DIR}/speaker_renderer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_timeline_test.cpp
)
target_link_libraries(sound_tests PRIVATE speaker_sound GTest::gtest_main)
gtest_discover_tests(sound_tests)
