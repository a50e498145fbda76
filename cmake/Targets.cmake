# Adds every folder below the given roots that has a CMakeLists.txt.
function(reelpost_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${root}/CMakeLists.txt)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder} obj/${folder})
        endforeach()
    endforeach()
endfunction()

# A precompiled header that many targets share.
function(reelpost_precompiled_header name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/obj/${name}.cpp CONTENT "")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/obj/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    list(TRANSFORM ARG_HEADERS REPLACE "(.+)" "<\\1>")
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(REELPOST_STD_HEADERS algorithm array cmath filesystem functional map memory mutex optional span string
    unordered_map variant vector)
set(REELPOST_QT_HEADERS QAbstractScrollArea QAction QApplication QDialog QKeyEvent QMenu QPainter QPointer QStyle
    QStyleOption QTimer)
reelpost_precompiled_header(pch_std HEADERS ${REELPOST_STD_HEADERS})
reelpost_precompiled_header(pch_widgets HEADERS ${REELPOST_STD_HEADERS} ${REELPOST_QT_HEADERS} LINKS Qt6::Widgets)

# Lets TARGET, and whoever links it, include the current folder by its path below ROOT. No target has ROOT itself
# on its include path, so including from a library that is not linked fails to compile.
function(reelpost_publish_headers target root)
    file(RELATIVE_PATH folder ${root} ${CMAKE_CURRENT_SOURCE_DIR})
    set(view ${PROJECT_BINARY_DIR}/include/${target})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${view}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${view})
endfunction()

# reelpost_library(NAME [WIDGETS] [LINKS ...] [PRIVATE_LINKS ...])
# A static library of every source in and below the current folder. WIDGETS runs moc and uic.
function(reelpost_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;PRIVATE_LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    add_library(${name} STATIC ${sources})
    reelpost_publish_headers(${name} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    if(ARG_WIDGETS)
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
        target_precompile_headers(${name} REUSE_FROM pch_widgets)
    else()
        target_precompile_headers(${name} REUSE_FROM pch_std)
    endif()
endfunction()
