find_package(SDL2 REQUIRED)
add_library(sdl_backend STATIC ${CMAKE_CURRENT_LIST_DIR}/sdl_machine.cpp
            ${CMAKE_CURRENT_LIST_DIR}/controllers.cpp
            ${CMAKE_CURRENT_LIST_DIR}/frame_presenter.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_boxes.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_events.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_machine.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_screen.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_sound.cpp
            ${CMAKE_CURRENT_LIST_DIR}/window_wait.cpp)
find_package(X11 REQUIRED)
target_link_libraries(sdl_backend PUBLIC platform platform_replay platform_machine sdl_keys SDL2::SDL2 PRIVATE X11::X11)
if(TOLVO_SANITIZE)
  target_compile_definitions(sdl_backend PRIVATE TOLVO_SANITIZE)
endif()
