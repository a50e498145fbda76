# Writes the source of a resource table; see Resources.cmake.
set(arrays "")
set(entries "")
set(index 0)
foreach(name file IN ZIP_LISTS NAMES FILES)
    file(READ ${file} bytes HEX)
    file(SIZE ${file} size)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
    string(APPEND arrays "constexpr uint8_t kFile${index}[] = {${bytes}0};\n")
    string(APPEND entries "    {\"${name}\", {kFile${index}, ${size}}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "#include \"${STEM}.h\"
namespace reelpost {
${arrays}constexpr Resource kEntries[] = {
${entries}};
constinit const ResourceTable k${TABLE}{kEntries};
}
")
