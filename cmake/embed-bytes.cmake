# Writes a C++ source that defines NAME, the std::array of bytes that HEADER
# declares (namespace marzelis), holding the bytes of INPUT. The header's
# declaration is the one place of the size: an INPUT of another size fails
# the compile, naming the input.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DHEADER=... -P embed-bytes.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
# The input's file name only: the source is the same wherever the build folder is.
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${input_name}; do not edit.
#include \"${HEADER}\"

#include <array>
#include <cstdint>
#include <type_traits>

namespace marzelis {
namespace {

constexpr std::uint8_t kBytes[] = {
${bytes}
};

}  // namespace

static_assert(sizeof kBytes == std::tuple_size_v<std::remove_cvref_t<decltype(${NAME})>>,
              \"${input_name} is not the size of ${NAME}\");
decltype(${NAME}) ${NAME} = std::to_array(kBytes);

}  // namespace marzelis
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
