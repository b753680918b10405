# The Windows program: tavrin.exe (GUI subsystem) with its resources, and Microsoft's
# WebView2Loader.dll beside it with the SDK's licence and notice, which is where the
# program loads it from. build-windows/ holds the program, build-windows/e2e/ the one the
# end-to-end scenarios drive (msedgedriver needs no code of its own; this one prints to the
# file a scenario names), and build-windows/next/ the next release for the update scenarios.
set(host_libraries tavrin_core tavrin_bridge tavrin_config tavrin_bundle_embedded tavrin_acl tavrin_shell
                   tavrin_process tavrin_app tavrin_credentials tavrin_log tavrin_updater tavrin_http tavrin_notify tavrin_instance)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TAVRIN_ICON ${CMAKE_CURRENT_BINARY_DIR}/generated/tavrin.ico)
add_custom_command(OUTPUT ${TAVRIN_ICON}
                   COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_icon.py ${TAVRIN_ICON}
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_icon.py
                   COMMENT "The program's icon")

# tavrin_windows_program(<target> <platform library> <file name> <version> <output folder> <sources>...)
function(tavrin_windows_program target platform name version folder)
  string(REGEX MATCHALL "[0-9]+" parts ${version})
  list(APPEND parts 0)
  list(JOIN parts "," TAVRIN_FILE_VERSION_COMMAS)
  list(JOIN parts "." TAVRIN_FILE_VERSION)
  set(TAVRIN_PROGRAM_VERSION ${version})
  set(TAVRIN_EXE_NAME ${name}.exe)
  set(TAVRIN_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/tavrin.manifest ${TAVRIN_MANIFEST} @ONLY)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/tavrin.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TAVRIN_ICON};${TAVRIN_MANIFEST}")
  add_executable(${target} WIN32 ${ARGN} ${rc} ${TAVRIN_ICON})
  target_link_libraries(${target} PRIVATE ${platform} ${host_libraries})
  target_compile_definitions(${target} PRIVATE TAVRIN_PROGRAM_VERSION="${version}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TAVRIN_WARNINGS}>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${folder})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVRIN_WEBVIEW2_LOADER} ${folder}/WebView2Loader.dll
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVRIN_WEBVIEW2_SDK}/LICENSE.txt
                             ${folder}/WebView2Loader.LICENSE.txt
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVRIN_WEBVIEW2_SDK}/NOTICE.txt
                             ${folder}/WebView2Loader.NOTICE.txt)
endfunction()

set(program_sources main.cpp context_thread.cpp services.cpp command_table.cpp page_wiring.cpp)
tavrin_windows_program(tavrin tavrin_platform tavrin ${PROJECT_VERSION} ${PROJECT_BINARY_DIR} ${program_sources})
if(BUILD_TESTING)
  tavrin_windows_program(tavrin_e2e tavrin_platform_automation tavrin ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/e2e ${program_sources})
  tavrin_windows_program(tavrin_next tavrin_platform tavrin ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.99 ${PROJECT_BINARY_DIR}/next
                         ${program_sources})
endif()

# build-windows/tavrin-selfcheck.exe: the probes for the first run on a Windows machine
# with the runtime (never installed with the product). Its figures phase measures in the
# page as the benchmarks do, with the same script (bench/lib/figures.js).
set(figures_js ${PROJECT_SOURCE_DIR}/bench/lib/figures.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${figures_js})
file(READ ${figures_js} TAVRIN_PAGE_FIGURES)
if(TAVRIN_PAGE_FIGURES MATCHES "\\)js\"")
  message(FATAL_ERROR "figures.js may not hold the text )js\"")
endif()
configure_file(windows/figures_body.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/figures_body.cpp @ONLY)
tavrin_windows_program(tavrin_selfcheck tavrin_platform tavrin-selfcheck ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}
                       windows/selfcheck.cpp windows/selfcheck_probes.cpp windows/selfcheck_figures.cpp
                       windows/selfcheck_figures_probe.cpp
                       ${CMAKE_CURRENT_BINARY_DIR}/generated/figures_body.cpp context_thread.cpp services.cpp
                       command_table.cpp page_wiring.cpp)

# The program's tests (windows/testing/program.test.cpp): under Wine through CTest, label
# "program", run by scripts/test-windows in its fresh prefix. They start the programs as
# built, from the build folder.
# program_probe times the start until the error dialog is up, for bench/windows.
if(BUILD_TESTING)
  add_executable(program_tests windows/testing/program.test.cpp)
  target_link_libraries(program_tests PRIVATE GTest::gtest_main user32 shell32 ole32 uuid)
  target_compile_options(program_tests PRIVATE ${TAVRIN_WARNINGS})
  target_compile_definitions(program_tests PRIVATE TAVRIN_TESTED_PROGRAM="$<TARGET_FILE_NAME:tavrin>"
                             TAVRIN_TESTED_SELFCHECK="$<TARGET_FILE_NAME:tavrin_selfcheck>")
  set_target_properties(program_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testing)
  add_dependencies(program_tests tavrin tavrin_selfcheck)
  add_test(NAME program COMMAND program_tests --gtest_color=no WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(program PROPERTIES LABELS program TIMEOUT 600)

  add_executable(program_probe windows/testing/program_probe.cpp)
  target_link_libraries(program_probe PRIVATE user32)
  target_compile_options(program_probe PRIVATE ${TAVRIN_WARNINGS})
  set_target_properties(program_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testing)
endif()
