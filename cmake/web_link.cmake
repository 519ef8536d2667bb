# How the web build's game is linked: WebGL 2, the packed assets, the
# browser's storage, and the page's hooks. The page itself (index.html,
# page.js) is copied beside the output.
set(web_dir "${CMAKE_SOURCE_DIR}/web")
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(tressidor PRIVATE
  -O2
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lnodefs.js
  -sENVIRONMENT=web,node
  "--js-library=${web_dir}/library.js"
  -sEXPORTED_FUNCTIONS=_main,_tressidor_request_start,_tressidor_state
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,callMain
  "--pre-js=${web_dir}/pre.js"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${font}@${font}")
set_target_properties(tressidor PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web_dir}/pre.js;${web_dir}/library.js")
foreach(file index.html page.js)
  add_custom_command(TARGET tressidor POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web_dir}/${file}" "${CMAKE_BINARY_DIR}/${file}")
endforeach()
# Nothing but the game is built for the browser.
get_property(all_targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
foreach(t IN LISTS all_targets)
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "EXECUTABLE" AND NOT t STREQUAL "tressidor")
    set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endforeach()
