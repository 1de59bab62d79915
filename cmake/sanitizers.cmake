# Whole-build sanitizer switch used by ./test.sh asan|tsan.
if(TOLVANI_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TOLVANI_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TOLVANI_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TOLVANI_SANITIZE must be empty, address or thread")
endif()

# The fuzz build instruments everything for libFuzzer, under ASan and UBSan.
if(TOLVANI_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
