# The browser build: the same engine and game compiled with Emscripten into a
# page (index.html), its module (index.js, index.wasm) and the packed content
# (index.data), in site/ of the build folder. The libraries come from
# tools/web_deps.sh, built from Debian's sources; GLM, nlohmann-json and stb
# are Debian's headers. Configured and served by tools/web.sh.

set(GAME_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (tools/web_deps.sh)")
if(NOT EXISTS "${GAME_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "GAME_WEB_DEPS=${GAME_WEB_DEPS} holds no web libraries: run tools/web.sh")
endif()

list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/net/http_get\\.cpp$")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/app/gl_window\\.cpp$")
list(FILTER GAME_SOURCES EXCLUDE REGEX "/runner/windowed_runner\\.cpp$")

# Debian's header-only libraries, without the rest of the host's include folder.
set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(library glm nlohmann)
  file(CREATE_LINK /usr/include/${library} ${host_headers}/${library} SYMBOLIC)
endforeach()

# Emscripten's catching exceptions is off by default; the JSON readers need it.
set(web_flags -fwasm-exceptions)
# The coroutines build on libc++'s <experimental/coroutine> (web/compat/coroutine).
# -O2 comes after the release build's -O3, and the later flag counts.
add_compile_options(${web_flags} -O2 -Wno-deprecated-experimental-coroutine)
add_link_options(${web_flags})

add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC src)
# web/compat fills gaps of Emscripten's libc++ and goes before it.
target_include_directories(engine SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/web/compat ${host_headers}
  ${GAME_WEB_DEPS}/include/SDL2 ${GAME_WEB_DEPS}/include/bullet ${GAME_WEB_DEPS}/include/imgui
  ${GAME_WEB_DEPS}/include/recastnavigation)
target_include_directories(engine SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(engine PUBLIC IMGUI_IMPL_OPENGL_ES3)
foreach(library imgui DetourCrowd Detour Recast BulletDynamics BulletCollision LinearMath SDL2)
  target_link_libraries(engine PUBLIC ${GAME_WEB_DEPS}/lib/lib${library}.a)
endforeach()

add_library(game_logic STATIC ${GAME_SOURCES})
target_link_libraries(game_logic PUBLIC engine)

set(site ${CMAKE_BINARY_DIR}/site)
set(ui_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# SDL2's audio calls these from its JavaScript; a build of SDL2 outside
# Emscripten's ports must ask for them (in a file: their "$" survives no shell).
file(WRITE ${CMAKE_BINARY_DIR}/library_functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
add_executable(game src/app/main.cpp)
target_link_libraries(game PRIVATE game_logic)
set_target_properties(game PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${site})
target_link_options(game PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -lidbfs.js -O2
  "-sEXPORTED_FUNCTIONS=_main,_game_state_json,_game_ui_json,_game_frame_ms_json,_game_http_get,_game_http_result"
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_functions.json"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${ui_font}@${ui_font}")
set_property(TARGET game APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js)

enable_testing()
add_executable(web_compat_test web/test/compat_test.cpp)
target_include_directories(web_compat_test SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/web/compat)
target_link_options(web_compat_test PRIVATE -sENVIRONMENT=node)
# Emscripten 3.1.6 would load the module with Node's fetch, which takes no file paths.
add_test(NAME WebCompat COMMAND node --no-experimental-fetch $<TARGET_FILE:web_compat_test>)
add_test(NAME WebPhonePlay
  COMMAND node ${CMAKE_SOURCE_DIR}/web/test/phone_play.mjs --site ${site}
          --out ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(WebPhonePlay PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
