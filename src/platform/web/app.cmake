# The programs for the page: one module runs any of the three, with the data files preloaded
# into its file system. page/machine.js is the machine's side in the page's JavaScript.
add_library(web_machine STATIC web_machine.cpp)
target_link_libraries(web_machine PUBLIC web_keys web_parts platform_shared platform)

set(TOLVO_WEB_DATA "" CACHE PATH "The data files to preload (the native build's data directory)")
set(WEB_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/page)

add_executable(tolvo_web web_main.cpp)
set_target_properties(tolvo_web PROPERTIES OUTPUT_NAME tolvo SUFFIX .js)
target_link_libraries(tolvo_web PRIVATE web_machine game picture_editor tune_editor)
target_link_options(tolvo_web PRIVATE
  -sASYNCIFY
  # Every frame between main and a wait is saved there while the page has the thread.
  -sASYNCIFY_STACK_SIZE=1048576
  # The program's own stack (3.1.6 calls it TOTAL_STACK; later releases STACK_SIZE).
  -sTOTAL_STACK=5242880
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
    -lidbfs.js
  --pre-js ${WEB_PAGE}/machine.js
)
set_property(TARGET tolvo_web APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/machine.js)
if(TOLVO_WEB_DATA)
  target_link_options(tolvo_web PRIVATE --preload-file ${TOLVO_WEB_DATA}@/game)
  # A changed data file is packed again.
  file(GLOB web_data_files ${TOLVO_WEB_DATA}/*)
  set_property(TARGET tolvo_web APPEND PROPERTY LINK_DEPENDS ${web_data_files})
endif()
