# Tests, drivers, benchmarks and fuzz targets.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)

add_custom_target(tests)
add_custom_target(benchmarks)

set(gtest_headers ${REELPOST_STD_HEADERS} gtest/gtest.h gmock/gmock.h)
reelpost_precompiled_header(pch_test HEADERS ${gtest_headers} LINKS GTest::gmock)
reelpost_precompiled_header(pch_gui_test HEADERS ${gtest_headers} ${REELPOST_QT_HEADERS}
    LINKS GTest::gmock Qt6::Widgets)

# An executable in build/FOLDER, from SOURCES or else from every source of the current folder.
function(reelpost_check_executable target folder output)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS *.cpp)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output}
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
endfunction()

# reelpost_test(NAME [GUI] [LABELS web] [NEEDS targets...] [SOURCES ...] LINKS ...)
# Builds the target NAME_test. GUI tests get an application object and a display of their own.
# The label "web" keeps a test that needs a browser engine out of the sanitizer runs.
function(reelpost_test name)
    cmake_parse_arguments(ARG "GUI" "" "LABELS;NEEDS;SOURCES;LINKS" ${ARGN})
    set(target ${name}_test)
    reelpost_check_executable(${target} tests ${target} SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS} test_support)
    # Test bodies compile several times faster unoptimised; the libraries under test stay as they ship.
    target_compile_options(${target} PRIVATE -O0)
    add_dependencies(tests ${target} ${ARG_NEEDS})
    if(ARG_NEEDS)
        add_dependencies(${target} ${ARG_NEEDS})
    endif()
    if(ARG_GUI)
        target_link_libraries(${target} PRIVATE gui_test_main)
        target_precompile_headers(${target} REUSE_FROM pch_gui_test)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh $<TARGET_FILE:${target}>)
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
        target_precompile_headers(${target} REUSE_FROM pch_test)
        add_test(NAME ${name} COMMAND ${target})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
target_compile_options(pch_test PRIVATE -O0)
target_compile_options(pch_gui_test PRIVATE -O0)

# reelpost_web_test(NAME SCRIPT [NEEDS targets...]): a Node.js test that drives Chromium; see tests/support/web.
function(reelpost_web_test name script)
    cmake_parse_arguments(ARG "" "" "NEEDS" ${ARGN})
    if(ARG_NEEDS)
        add_dependencies(tests ${ARG_NEEDS})
    endif()
    add_test(NAME ${name} COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/${script})
    set_tests_properties(${name} PROPERTIES LABELS web PROCESSORS 2
        ENVIRONMENT REELPOST_BUILD_DIR=${PROJECT_BINARY_DIR})
endfunction()

# reelpost_tool(NAME [SOURCES ...] LINKS ...): the driver build/tools/NAME.
function(reelpost_tool name)
    reelpost_check_executable(${name} tools ${name} ${ARGN})
endfunction()

# reelpost_bench(NAME [SOURCES ...] LINKS ...): build/bench/NAME, where NAME is "GROUP" or "GROUP-topic".
function(reelpost_bench name)
    reelpost_check_executable(${name}_bench bench ${name} ${ARGN} LINKS bench_support)
    add_dependencies(benchmarks ${name}_bench)
endfunction()

# reelpost_fuzzer(NAME SOURCE LINKS...): build-fuzz/fuzz/NAME. Other builds only compile it, so that it cannot rot.
function(reelpost_fuzzer name source)
    if(REELPOST_SANITIZE MATCHES fuzzer)
        reelpost_check_executable(${name}_fuzzer fuzz ${name} SOURCES ${source} LINKS ${ARGN})
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    else()
        add_library(${name}_fuzzer OBJECT ${source})
        target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
    endif()
endfunction()
