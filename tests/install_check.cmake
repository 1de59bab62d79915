# Installs the build into a scratch prefix and checks that every file lands in its place.
# Run by CTest: cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/tolvani bin/tolvani-cli share/applications/tolvani.desktop
             share/icons/hicolor/scalable/apps/tolvani.svg share/doc/tolvani/about.html)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "missing after install: ${path}")
    endif()
endforeach()
file(READ "${PREFIX}/share/applications/tolvani.desktop" entry)
if(NOT entry MATCHES "Exec=tolvani" OR NOT entry MATCHES "Icon=tolvani")
    message(FATAL_ERROR "the desktop entry does not start tolvani with its icon")
endif()
file(REMOVE_RECURSE "${PREFIX}")
