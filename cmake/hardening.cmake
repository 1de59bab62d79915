# Hardening of the released programs, as Debian builds its own packages: checked string and
# memory functions, and a relocation table made read-only once the program has started.
# The release preset (run.sh, package.sh) turns it on; _FORTIFY_SOURCE needs optimisation,
# so it is refused in a build without it.
option(TOLVANI_HARDEN "Build with _FORTIFY_SOURCE and full RELRO" OFF)
if(TOLVANI_HARDEN)
    if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
        message(FATAL_ERROR "TOLVANI_HARDEN needs an optimised build type, not '${CMAKE_BUILD_TYPE}'")
    endif()
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_compile_options(-fstack-protector-strong)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
