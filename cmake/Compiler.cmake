set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
# Qt needs position-independent code, and a shared precompiled header needs it everywhere alike.
add_compile_options(-fPIC -fno-semantic-interposition -pthread)
add_link_options(-pthread)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    # GCC 12 reports impossible overlaps inside std::string's operator+ (GCC bug 105329).
    add_compile_options(-Wno-restrict)
endif()

if(REELPOST_SANITIZE)
    add_compile_options(-fsanitize=${REELPOST_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${REELPOST_SANITIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
        # Instrumentation defeats the flow analysis behind this warning; the optimised build keeps it.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()
