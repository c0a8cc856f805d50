# Writes a C++ source that defines `const std::array<std::uint8_t, SIZE> NAME`
# (namespace marzelis) holding the bytes of INPUT.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DSIZE=... -DHEADER=... -P embed-bytes.cmake
file(SIZE "${INPUT}" actual)
if(NOT actual EQUAL SIZE)
  message(FATAL_ERROR "${INPUT}: ${actual} bytes, expected ${SIZE}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
# The input's file name only: the source is the same wherever the build folder is.
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${input_name}; do not edit.\n#include \"${HEADER}\"\n\nnamespace marzelis {\n\nconst std::array<std::uint8_t, ${SIZE}> ${NAME} = {\n${bytes}\n};\n\n}  // namespace marzelis\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
