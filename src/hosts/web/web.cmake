# The browser build (Debian's emscripten): the page's program beside the headless one, which
# runs under node for the comparison with the native build.
#   page/index.html, page/zentrova.js, page/zentrova.wasm

target_sources(zentrova PRIVATE src/hosts/web/node_prctl.cpp)
# The headless program reads and writes the real files (snaps, data folder) under node.
target_link_options(zentrova PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=node)

add_executable(zentrova_page src/app/web_main.cpp src/hosts/web/web_host.cpp)
target_link_libraries(zentrova_page PRIVATE zentrova_app zentrova_web_keys)
set_target_properties(zentrova_page PROPERTIES OUTPUT_NAME zentrova
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
target_link_options(zentrova_page PRIVATE
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['zentrova_js_wait']" -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMODULARIZE=0 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8','FS','IDBFS','callMain']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  -sINVOKE_RUN=0)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/hosts/web/page/index.html
          ${CMAKE_BINARY_DIR}/page/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web/page/index.html)
add_custom_target(zentrova_page_html ALL DEPENDS ${CMAKE_BINARY_DIR}/page/index.html)
