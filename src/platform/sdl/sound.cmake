# The PC speaker's sound: the event queue, the renderer the audio callback runs and the
# program's timeline. No SDL calls, so tests use it directly.
add_library(speaker_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/speaker_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_timeline.cpp
)
target_link_libraries(speaker_sound PUBLIC platform)
