# Warnings for the project's own targets. Every library and program of the project,
# its tests, benchmarks, fuzz targets and tools included, calls tolvani_warnings();
# the configure step fails when one does not.
#
# TOLVANI_WERROR turns every warning into an error. It is off by default so that a newer
# compiler with new warnings still builds the program; CI builds with it on (the werror
# and fuzz-werror presets).
option(TOLVANI_WERROR "Treat compiler warnings as errors" OFF)

function(tolvani_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TOLVANI_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    set_property(TARGET ${target} PROPERTY TOLVANI_WARNINGS ON)
endfunction()

# Run once the whole tree has been read: every target that compiles sources must have
# been through tolvani_warnings().
function(tolvani_check_warnings directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            get_target_property(checked ${target} TOLVANI_WARNINGS)
            if(NOT checked)
                message(SEND_ERROR "Target ${target} (${directory}) does not call tolvani_warnings()")
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        tolvani_check_warnings(${subdirectory})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tolvani_check_warnings ${CMAKE_SOURCE_DIR})
