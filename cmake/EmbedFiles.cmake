# Writes the source of a resource table; see Resources.cmake.
# The assembler includes the files, since a compiler needs minutes for an array of many megabytes.
set(blobs "")
set(entries "")
set(index 0)
foreach(name file IN ZIP_LISTS NAMES FILES)
    set(symbol k${TABLE}File${index})
    file(SIZE ${file} size)
    # The digest makes the source change with the file, which a compiler cache would not notice otherwise.
    file(MD5 ${file} digest)
    string(APPEND blobs "asm(R\"(
    .pushsection .rodata
    .balign 16
${symbol}:
    .incbin \"${file}\" /* ${digest} */
    .byte 0
    .popsection
)\");
extern \"C\" [[gnu::visibility(\"hidden\")]] const uint8_t ${symbol}[];
")
    string(APPEND entries "    {\"${name}\", {${symbol}, ${size}}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "#include \"${STEM}.h\"
${blobs}namespace reelpost {
constexpr Resource kEntries[] = {
${entries}};
constinit const ResourceTable k${TABLE}{kEntries};
}
")
