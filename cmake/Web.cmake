# The browser build (preset "web", emscripten's toolchain): the engine and the game as on the
# desktop, the web back end (src/engine/web) in place of the SDL one, the renderer and interface
# atlas of src/engine/sdl shared with it, and a page in build/web: hexhive.html, hexhive.js,
# hexhive.wasm and hexhive.data (the content folder and the two fonts).
#
# Debian's header-only libraries are used as they are: only their own folders are put on the
# include path (never /usr/include, whose C library is not the browser's).

set(HEXHIVE_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")
set(HEXHIVE_FONT_FOLDER "/usr/share/fonts/truetype/dejavu" CACHE PATH "DejaVu fonts packed with the page")

set(HEXHIVE_WEB_HEADERS "${CMAKE_BINARY_DIR}/debian-headers")
foreach(header nlohmann/json.hpp glm/glm.hpp stb/stb_truetype.h stb/stb_image_write.h)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "/usr/include/${header} is missing: run bash tools/web.sh, which installs it")
  endif()
endforeach()
foreach(folder nlohmann glm stb)
  if(NOT EXISTS "${HEXHIVE_WEB_HEADERS}/${folder}")
    file(MAKE_DIRECTORY "${HEXHIVE_WEB_HEADERS}")
    file(CREATE_LINK "/usr/include/${folder}" "${HEXHIVE_WEB_HEADERS}/${folder}" SYMBOLIC)
  endif()
endforeach()
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${HEXHIVE_FONT_FOLDER}/${font}")
    message(FATAL_ERROR "${HEXHIVE_FONT_FOLDER}/${font} is missing: run bash tools/web.sh, which installs it")
  endif()
endforeach()

# Small and quick to build: -O2, no debug information. The game's error paths (bad content, a bad
# save file) catch exceptions, so they are on throughout.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-fexceptions)
# The coroutine header of compat/ maps the standard's names onto LLVM 14's experimental ones,
# which clang 14 marks as deprecated on every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

file(GLOB HEXHIVE_ENGINE_SOURCES CONFIGURE_DEPENDS src/engine/*.cpp)
# Input scripts are a desktop command-line feature (--script); their number parsing needs the
# floating-point std::from_chars that emscripten's C++ library lacks.
list(FILTER HEXHIVE_ENGINE_SOURCES EXCLUDE REGEX "/InputScript\\.cpp$")
add_library(hexhive_engine STATIC ${HEXHIVE_ENGINE_SOURCES})
target_include_directories(hexhive_engine PUBLIC src)
# What emscripten's C++ library lacks of C++20 (the coroutine header), then the Debian headers.
target_include_directories(hexhive_engine SYSTEM PUBLIC src/engine/web/compat "${HEXHIVE_WEB_HEADERS}")
target_compile_definitions(hexhive_engine PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

set(HEXHIVE_GAME_DIRS frame economy hexmap flowers input persistence pooling panels tutorial effects content)
set(HEXHIVE_GAME_SOURCES)
foreach(dir ${HEXHIVE_GAME_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS src/${dir}/*.cpp)
  list(APPEND HEXHIVE_GAME_SOURCES ${dir_sources})
endforeach()
add_library(hexhive_game STATIC ${HEXHIVE_GAME_SOURCES})
target_link_libraries(hexhive_game PUBLIC hexhive_engine)
target_compile_definitions(hexhive_game PRIVATE HEXHIVE_SOURCE_DIR="/")

file(GLOB HEXHIVE_WEB_SOURCES CONFIGURE_DEPENDS src/engine/web/*.cpp)
add_library(hexhive_web STATIC ${HEXHIVE_WEB_SOURCES}
            src/engine/sdl/GlRenderer.cpp src/engine/sdl/UiAtlas.cpp)
target_link_libraries(hexhive_web PUBLIC hexhive_engine)

set(HEXHIVE_WEB_LIBRARY "${CMAKE_SOURCE_DIR}/src/engine/web/library_web.js")
set(HEXHIVE_WEB_PAGE "${CMAKE_SOURCE_DIR}/src/app/web/hexhive.html")
file(GLOB_RECURSE HEXHIVE_CONTENT_FILES CONFIGURE_DEPENDS content/*)

file(GLOB HEXHIVE_WEB_APP_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
add_executable(hexhive ${HEXHIVE_WEB_APP_SOURCES})
target_link_libraries(hexhive PRIVATE hexhive_game hexhive_web hexhive_engine)
set_target_properties(hexhive PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${HEXHIVE_WEB_OUTPUT}"
  LINK_DEPENDS "${HEXHIVE_WEB_LIBRARY};${HEXHIVE_CONTENT_FILES}")
# The page is our own (a full-page canvas, no scrolling), not emscripten's shell; a change to it
# is copied at the next build.
configure_file("${HEXHIVE_WEB_PAGE}" "${HEXHIVE_WEB_OUTPUT}/hexhive.html" COPYONLY)
target_link_options(hexhive PRIVATE
  -sENVIRONMENT=web
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -lidbfs.js -lopenal
  "SHELL:--js-library ${HEXHIVE_WEB_LIBRARY}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${HEXHIVE_FONT_FOLDER}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${HEXHIVE_FONT_FOLDER}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
