# `ostrel speak` end to end: the built program against the fake service. The program is
# the Qt shell's executable, which the core-only build leaves out.
if(TARGET ostrel)
    ostrel_test(speak_command_test unit SOURCES speak_command_test.cpp
                LIBS ostrel_test_support TIMEOUT 180)
    ostrel_test(speak_aloud_test x11 SOURCES speak_aloud_test.cpp
                LIBS ostrel_test_support TIMEOUT 120)
    foreach(test speak_command_test speak_aloud_test)
        target_compile_definitions(${test} PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>")
        add_dependencies(${test} ostrel)
    endforeach()
endif()
