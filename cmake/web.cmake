# The web build (Emscripten): configured by scripts/web with emcmake and
# -DTRESSIDOR_WEB_LIBS=<prefix of scripts/web-libs>. Included near the top of
# the CMakeLists, before any library is looked for; does nothing elsewhere.
if(NOT EMSCRIPTEN)
  return()
endif()
if(NOT TRESSIDOR_WEB_LIBS OR NOT EXISTS "${TRESSIDOR_WEB_LIBS}/lib")
  message(FATAL_ERROR "the web build needs -DTRESSIDOR_WEB_LIBS=<prefix>; scripts/web sets it")
endif()

# Only the game: no tests, benches or tools in the browser.
set(TRESSIDOR_TESTS OFF)
set(TRESSIDOR_BENCH OFF)
set(TRESSIDOR_FUZZ OFF)
set(TRESSIDOR_SANITIZE OFF)

# The libraries built for WebAssembly, through their own pkg-config files.
list(PREPEND CMAKE_FIND_ROOT_PATH "${TRESSIDOR_WEB_LIBS}")
set(ENV{PKG_CONFIG_LIBDIR} "${TRESSIDOR_WEB_LIBS}/lib/pkgconfig:${TRESSIDOR_WEB_LIBS}/share/pkgconfig:${CMAKE_BINARY_DIR}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The browser is the OpenGL loader: epoxy's place is taken by an empty module.
file(WRITE "${CMAKE_BINARY_DIR}/pkgconfig/epoxy.pc"
  "Name: epoxy\nDescription: WebGL 2 through Emscripten (no loader needed)\nVersion: 1.5\nLibs:\nCflags:\n")
# glm and stb are headers only: the cache links the desktop packages' folders.
include_directories(SYSTEM "${TRESSIDOR_WEB_LIBS}/include")
add_compile_options(-O2)
