# The browser build (Debian's emscripten): the page's program beside the headless one, which
# runs under node for the comparison with the native build.
#   page/index.html, page/zentrova.js, page/zentrova.wasm, and a .gz of each beside it for the
#   server (scripts/serve_page.mjs, which compresses itself where gzip was not found)

target_sources(zentrova PRIVATE src/hosts/web/node_prctl.cpp)
# The headless program reads and writes the real files (snaps, data folder) under node.
target_link_options(zentrova PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=node)

add_executable(zentrova_page src/app/web_main.cpp src/hosts/web/web_host.cpp)
target_link_libraries(zentrova_page PRIVATE zentrova_app zentrova_web_keys zentrova_web_canvas)
set_target_properties(zentrova_page PROPERTIES OUTPUT_NAME zentrova
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
target_link_options(zentrova_page PRIVATE
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['zentrova_js_wait']" -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMODULARIZE=0 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8','FS','IDBFS','callMain']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  -sINVOKE_RUN=0)
find_program(ZENTROVA_GZIP gzip)
set(page ${CMAKE_BINARY_DIR}/page)
set(page_html_outputs ${page}/index.html)
set(page_html_gzip)
if(ZENTROVA_GZIP)
  # -k keeps the file, -f replaces the last build's copy, -n leaves out name and time: the same
  # bytes for the same file; the copy takes the file's time, by which the server knows it fresh.
  add_custom_command(TARGET zentrova_page POST_BUILD
    COMMAND ${ZENTROVA_GZIP} -k -f -9 -n ${page}/zentrova.js ${page}/zentrova.wasm VERBATIM)
  list(APPEND page_html_outputs ${page}/index.html.gz)
  set(page_html_gzip COMMAND ${ZENTROVA_GZIP} -k -f -9 -n ${page}/index.html)
endif()
add_custom_command(OUTPUT ${page_html_outputs}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/hosts/web/page/index.html
          ${page}/index.html
  ${page_html_gzip}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web/page/index.html VERBATIM)
add_custom_target(zentrova_page_html ALL DEPENDS ${page_html_outputs})
