# Warning and sanitizer flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(QVN_WERROR)
  add_compile_options(-Werror)
endif()

if(QVN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QVN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QVN_FUZZ needs clang (libFuzzer)")
endif()

# In a fuzzing build every library carries coverage instrumentation; only the
# fuzz targets link the libFuzzer driver (qvn_add_fuzzer).
if(QVN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
