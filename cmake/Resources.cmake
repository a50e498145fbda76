# reelpost_resources(TARGET TABLE NAME FILE [NAME FILE]...)
# Builds files into TARGET. For the table SkinResources, "skin_resources.h" declares `kSkinResources`.
function(reelpost_resources target table)
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" stem ${table})
    string(TOLOWER ${stem} stem)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/generated)

    set(names)
    set(files)
    while(ARGN)
        list(POP_FRONT ARGN name file)
        cmake_path(ABSOLUTE_PATH file)
        list(APPEND names ${name})
        list(APPEND files ${file})
    endwhile()

    file(CONFIGURE OUTPUT ${folder}/${stem}.h CONTENT [[
#pragma once
#include "platform/base/resource_table.h"
namespace reelpost { extern const ResourceTable k${table}; }
]])
    set(script ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake)
    add_custom_command(OUTPUT ${folder}/${stem}.cpp DEPENDS ${files} ${script} VERBATIM
        COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DSTEM=${stem} "-DNAMES=${names}" "-DFILES=${files}"
                -DOUTPUT=${folder}/${stem}.cpp -P ${script})
    target_sources(${target} PRIVATE ${folder}/${stem}.cpp)
    target_include_directories(${target} PUBLIC ${folder})
endfunction()
