# The browser build (emscripten): the libraries come from build/web-deps (scripts/web-deps builds them from
# Debian's source packages) under the same target names the desktop build gets from pkg-config, so the
# modules link them unchanged. The header-only ones are the desktop packages' headers, reached through a
# folder of links so the browser build never sees the desktop's /usr/include.
set(GW_WEB_DEPS ${CMAKE_SOURCE_DIR}/build/web-deps CACHE PATH "Libraries built for the browser")
set(GW_WEB_LIBS sdl2 bullet sqlite pugixml imgui)
if(GW_TESTS)
  list(APPEND GW_WEB_LIBS gtest httplib)
endif()
foreach(lib ${GW_WEB_LIBS})
  file(GLOB stamp ${GW_WEB_DEPS}/${lib}/.built-*)
  if(NOT stamp)
    message(FATAL_ERROR "${GW_WEB_DEPS}/${lib} is missing: run scripts/web-deps")
  endif()
endforeach()

set(GW_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${GW_WEB_HEADERS})
foreach(h nlohmann spdlog fmt tiny_gltf.h)
  if(NOT EXISTS ${GW_WEB_HEADERS}/${h})
    file(CREATE_LINK /usr/include/${h} ${GW_WEB_HEADERS}/${h} SYMBOLIC)
  endif()
endforeach()
foreach(h stb_image.h stb_image_write.h stb_truetype.h stb_rect_pack.h)
  if(NOT EXISTS ${GW_WEB_HEADERS}/${h})
    file(CREATE_LINK /usr/include/stb/${h} ${GW_WEB_HEADERS}/${h} SYMBOLIC)
  endif()
endforeach()

function(gw_web_lib name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;DEFS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${L_LIBS}"
                                           INTERFACE_COMPILE_DEFINITIONS "${L_DEFS}"
                                           INTERFACE_LINK_OPTIONS "${L_OPTIONS}")
endfunction()

set(d ${GW_WEB_DEPS})
gw_web_lib(PkgConfig::SDL2 INCLUDES ${d}/sdl2/include/SDL2 ${d}/sdl2/include LIBS ${d}/sdl2/lib/libSDL2.a)
gw_web_lib(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/src/platform/web/include OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
gw_web_lib(PkgConfig::BULLET INCLUDES ${d}/bullet/include/bullet
           LIBS ${d}/bullet/lib/libBulletDynamics.a ${d}/bullet/lib/libBulletCollision.a ${d}/bullet/lib/libLinearMath.a)
gw_web_lib(PkgConfig::PUGIXML INCLUDES ${d}/pugixml/include LIBS ${d}/pugixml/lib/libpugixml.a)
gw_web_lib(PkgConfig::SQLITE3 INCLUDES ${d}/sqlite/include LIBS ${d}/sqlite/lib/libsqlite3.a)
gw_web_lib(PkgConfig::FMT INCLUDES ${GW_WEB_HEADERS} DEFS FMT_HEADER_ONLY)
gw_web_lib(PkgConfig::SPDLOG INCLUDES ${GW_WEB_HEADERS} DEFS SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
gw_web_lib(nlohmann_json::nlohmann_json INCLUDES ${GW_WEB_HEADERS})
gw_web_lib(PkgConfig::TINYGLTF INCLUDES ${GW_WEB_HEADERS})
gw_web_lib(PkgConfig::OPENAL OPTIONS -lopenal)
# Web requests go through the browser's fetch (platform/web); the module's desktop transfer is left out.
gw_web_lib(PkgConfig::CURL OPTIONS -sFETCH=1)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
if(GW_TESTS)
  gw_web_lib(GTest::gtest INCLUDES ${d}/gtest/include LIBS ${d}/gtest/lib/libgtest.a)
  gw_web_lib(GTest::gmock INCLUDES ${d}/gtest/include LIBS ${d}/gtest/lib/libgmock.a GTest::gtest)
  gw_web_lib(GTest::gtest_main LIBS ${d}/gtest/lib/libgtest_main.a GTest::gtest)
  gw_web_lib(PkgConfig::HTTPLIB INCLUDES ${d}/httplib/include)
endif()

add_library(gw_imgui INTERFACE)
target_include_directories(gw_imgui SYSTEM INTERFACE ${d}/imgui/include/imgui ${d}/imgui/include/imgui/backends)
target_link_libraries(gw_imgui INTERFACE ${d}/imgui/lib/libimgui.a PkgConfig::SDL2 PkgConfig::EPOXY)
add_library(gw_stb INTERFACE)
target_include_directories(gw_stb SYSTEM INTERFACE ${GW_WEB_HEADERS})

# Exceptions are the engine's way of failing one hook and going on, so they are on everywhere; coroutine
# symmetric transfer is lowered to tail calls. Only the calls that must be tail calls are: clang 14 makes
# other calls in tail position tail calls too at -Os, and then frees the caller's stack before the callee
# reads what lies there (a vector built from a braced list passed on that way arrives empty).
target_compile_options(gw_options INTERFACE -fexceptions -mtail-call -fno-optimize-sibling-calls
                                            -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
target_link_options(gw_options INTERFACE -fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)
