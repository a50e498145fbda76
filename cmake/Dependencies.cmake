find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Widgets Svg WebEngineWidgets)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(AV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)

set(REELPOST_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)
