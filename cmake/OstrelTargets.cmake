# Shared compile settings for the project's own targets.
# Third-party headers stay outside -Werror because they are included as SYSTEM.

set(OSTREL_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports overlapping copies inside std::string's operator+ that cannot happen
# (GCC bug 105329); the warning would fail every Release build of plain string code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND OSTREL_WARNINGS -Wno-restrict)
endif()

if(OSTREL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# ostrel_library(NAME SOURCES... [QT]) makes the library target of one folder.
# The folder's parent (src/) is the include root, so headers are included as "json/Json.h".
function(ostrel_library name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${OSTREL_WARNINGS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
endfunction()

# ostrel_test(NAME LABEL SOURCES... LIBS...) adds one GoogleTest executable with a ctest label:
# unit (no display), widget (offscreen Qt), x11 (inside the test X session).
# NO_MAIN: the test brings its own main (a Qt test that needs an application object).
function(ostrel_test name label)
    cmake_parse_arguments(ARG "NO_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${OSTREL_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(NOT ARG_NO_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    set(timeout 120)
    if(ARG_TIMEOUT)
        set(timeout ${ARG_TIMEOUT})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(env "OSTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "OSTREL_BINARY_DIR=${PROJECT_BINARY_DIR}")
    if(label STREQUAL "widget")
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout} ENVIRONMENT "${env}")
endfunction()

# ostrel_glob_library(NAME) makes the library of the calling folder from every .cpp in it,
# so that adding a unit to a folder needs no edit here. A folder with no sources yet gives
# an interface library, so dependants link either way.
function(ostrel_glob_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        ostrel_library(${name} SOURCES ${sources} ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    endif()
endfunction()

# Links a library made by ostrel_glob_library, whichever kind it turned out to be.
function(ostrel_link name)
    get_target_property(kind ${name} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${name} INTERFACE ${ARGN})
    else()
        target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
endfunction()

# ostrel_bench(NAME SOURCES... LIBS...) adds one Google Benchmark executable (not a test).
function(ostrel_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${OSTREL_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
