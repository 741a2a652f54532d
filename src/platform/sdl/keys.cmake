# Key translation for the real machine: window key events, terminal bytes and game controllers
# to BIOS keys.
# Only SDL's types and constants are used here, so tests need no window.
find_package(SDL2 REQUIRED)
add_library(sdl_keys STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys.cpp
)
target_link_libraries(sdl_keys PUBLIC platform_machine SDL2::SDL2)
