# Writes a C++ file holding the bytes of INPUT as the array NAME (with NAME_size)
# in the namespace NAMESPACE: a DOS program of our own, assembled at build
# time, travels inside the binary that runs it.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kBytes -DNAMESPACE=a::b -DHEADER=a/b.h -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Made by cmake/embed_bytes.cmake from ${source_name}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
  "const std::size_t ${NAME}_size = ${size};\n\n"
  "}  // namespace ${NAMESPACE}\n")
# Only a change of the bytes makes the library build again.
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
