# Every folder under src/ is one object library named gw_<folder>. Sources are globbed, so adding a file
# needs no edit here. Components register themselves from static initialisers, so executables take every
# object file of the modules they link (an archive would drop the unreferenced ones).

set(GW_MODULES)

function(gw_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  if(srcs)
    add_library(gw_${name} OBJECT ${srcs})
    target_link_libraries(gw_${name} PUBLIC gw_options ${M_DEPS} ${M_LIBS})
  else()
    add_library(gw_${name} INTERFACE)
    target_link_libraries(gw_${name} INTERFACE gw_options ${M_DEPS} ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY GW_MODULES ${name})
  set_property(GLOBAL PROPERTY GW_MODULE_DIR_${name} ${dir})
  set_property(GLOBAL PROPERTY GW_MODULE_DEPS_${name} ${M_DEPS})
endfunction()

# Engine layer
gw_module(core      platform/core      LIBS PkgConfig::SPDLOG PkgConfig::FMT nlohmann_json::nlohmann_json Threads::Threads)
if(GW_SIMDJSON)
  target_link_libraries(gw_core PUBLIC simdjson::simdjson)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/core/scene_loader.cpp PROPERTIES COMPILE_DEFINITIONS GW_HAVE_SIMDJSON=1)
endif()
gw_module(storage   platform/storage   DEPS gw_core LIBS PkgConfig::SQLITE3)
# The desktop links only libcurl's headers (the library is opened at the first request); the browser build's
# target brings its fetch.
if(EMSCRIPTEN)
  set(GW_CURL PkgConfig::CURL)
else()
  set(GW_CURL gw_curl_headers)
endif()
gw_module(net       platform/net       DEPS gw_core LIBS ${GW_CURL} gw_stb)
gw_module(input     platform/input     DEPS gw_core)
gw_module(physics   platform/physics   DEPS gw_core LIBS PkgConfig::BULLET)
gw_module(anim      platform/anim      DEPS gw_core)
gw_module(ui        platform/ui        DEPS gw_core gw_input LIBS gw_imgui)
gw_module(render    platform/render    DEPS gw_core gw_ui gw_input LIBS gw_imgui gw_stb PkgConfig::SDL2 PkgConfig::EPOXY
                                       PkgConfig::TINYGLTF)
gw_module(uifx      platform/uifx      DEPS gw_core gw_ui)
gw_module(sky       platform/sky       DEPS gw_core gw_render)
gw_module(minimap   platform/minimap   DEPS gw_core gw_ui gw_render)
gw_module(vehicle   platform/vehicle   DEPS gw_core gw_physics gw_input gw_ui gw_render gw_anim)
gw_module(adsdk     platform/adsdk     DEPS gw_core gw_ui gw_render gw_net)
gw_module(audio     platform/audio     DEPS gw_core gw_ui gw_vehicle gw_storage LIBS PkgConfig::OPENAL)
gw_module(haptics   platform/haptics   DEPS gw_core LIBS PkgConfig::SDL2)
if(EMSCRIPTEN)
  # The browser's main loop, IndexedDB sync, fetch and the page's events, beside what they replace.
  gw_module(web     platform/web       DEPS gw_core gw_storage gw_net gw_render gw_ui LIBS PkgConfig::SDL2 gw_stb
                                       PkgConfig::TINYGLTF)
endif()
# The game
gw_module(settings    settings    DEPS gw_core gw_storage LIBS PkgConfig::PUGIXML)
gw_module(ads         ads         DEPS gw_core gw_storage gw_net gw_adsdk gw_settings gw_ui LIBS PkgConfig::PUGIXML)
# The menus raise ad moments, so the shell builds on the ad controller.
gw_module(shell       shell       DEPS gw_core gw_storage gw_ui gw_input gw_render gw_vehicle gw_settings gw_ads gw_audio
                                       gw_haptics)
gw_module(progression progression DEPS gw_core gw_storage gw_ui gw_uifx gw_settings gw_shell gw_ads)
gw_module(cameras     cameras     DEPS gw_core gw_storage gw_input gw_physics gw_render gw_ui)
gw_module(equipment   equipment   DEPS gw_core gw_storage gw_physics gw_anim gw_input gw_ui)
gw_module(gameplay    gameplay    DEPS gw_core gw_storage gw_physics gw_vehicle gw_sky gw_minimap gw_ui gw_render gw_audio
                                       gw_haptics gw_settings gw_equipment gw_cameras gw_shell gw_progression gw_ads)

# The module and everything it depends on, each once, dependencies last.
function(gw_module_closure out name)
  set(seen ${name})
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue cur)
    get_property(deps GLOBAL PROPERTY GW_MODULE_DEPS_${cur})
    foreach(d ${deps})
      string(REGEX REPLACE "^gw_" "" d ${d})
      if(NOT d IN_LIST seen)
        list(APPEND seen ${d})
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Links the objects of the given modules (all of them when none are given) into target, each once.
function(gw_link_game target)
  set(mods ${ARGN})
  if(NOT mods)
    get_property(mods GLOBAL PROPERTY GW_MODULES)
  endif()
  set(libs)
  foreach(m ${mods})
    list(APPEND libs gw_${m})
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# tests/<module dir>/*_test.cpp become one executable per module and label:
#   *_test.cpp → unit, *_scene_test.cpp → scene, *_e2e_test.cpp → e2e, *_window_test.cpp → window.
# Scene, e2e and window tests link the whole game, so they find every registered component.
function(gw_add_module_tests)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_library(gw_test_support OBJECT ${support})
  target_link_libraries(gw_test_support PUBLIC gw_options GTest::gtest GTest::gmock)
  target_link_libraries(gw_test_support PUBLIC gw_core)
  target_include_directories(gw_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  get_property(mods GLOBAL PROPERTY GW_MODULES)
  foreach(m ${mods})
    get_property(dir GLOBAL PROPERTY GW_MODULE_DIR_${m})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
    foreach(label unit scene e2e window)
      set(files)
      foreach(f ${all})
        if(f MATCHES "_(scene|e2e|window)_test\\.cpp$")
          set(l ${CMAKE_MATCH_1})
        else()
          set(l unit)
        endif()
        if(l STREQUAL label)
          list(APPEND files ${f})
        endif()
      endforeach()
      if(files)
        set(exe test_${m}_${label})
        add_executable(${exe} ${files})
        target_link_libraries(${exe} PRIVATE gw_test_support GTest::gtest_main)
        if(label STREQUAL "unit")
          # Unit tests link only their module and what it builds on, so they build while others change.
          gw_module_closure(closure ${m})
          gw_link_game(${exe} ${closure})
        else()
          gw_link_game(${exe})
        endif()
        gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                             PROPERTIES LABELS ${label} TIMEOUT 300)
      endif()
    endforeach()
  endforeach()
endfunction()

# The browser build's unit and scene suites: every unit test (tests/**/*_test.cpp that is not a scene, e2e or
# window test, and the runner's own) in one WebAssembly program, the scene tests in another, each linking the
# whole game, run by node on the real file system (-sNODERAWFS). Few programs, because each link runs the
# optimiser over all of it (at -O1: the -O3 of the page takes ten times as long). The tests' own files are
# compiled without optimisation (half the time; the game's objects are the page's). They are not part of the
# default build, so scripts/web builds only the page; scripts/web-test builds and runs them.
function(gw_add_web_unit_tests)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_library(gw_test_support OBJECT EXCLUDE_FROM_ALL ${support})
  target_link_libraries(gw_test_support PUBLIC gw_options gw_core GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
  target_include_directories(gw_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(gw_test_support PRIVATE -O0)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  list(FILTER all EXCLUDE REGEX "/tests/fuzz/")
  set(unit ${all})
  list(FILTER unit EXCLUDE REGEX "_(scene|e2e|window)_test\\.cpp$")
  set(scene ${all})
  list(FILTER scene INCLUDE REGEX "_scene_test\\.cpp$")
  add_executable(test_web_unit EXCLUDE_FROM_ALL ${unit} ${CMAKE_SOURCE_DIR}/src/app/autopilot/driver.cpp
                 ${CMAKE_SOURCE_DIR}/src/app/runner_options.cpp)
  add_executable(test_web_scene EXCLUDE_FROM_ALL ${scene})
  foreach(exe test_web_unit test_web_scene)
    target_link_libraries(${exe} PRIVATE gw_test_support GTest::gtest_main)
    gw_link_game(${exe})
    target_compile_options(${exe} PRIVATE -O0)
    target_link_options(${exe} PRIVATE -O1 -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
                        -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608)
  endforeach()
endfunction()
