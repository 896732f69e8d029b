// Feeds arbitrary bytes to the ANSI parser twice, whole and in pieces of
// sizes the input chooses, and checks that both give the same actions and
// leave the parser in the same state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/util/ansi_parser.h"
#include "kit/util/ansi_parser_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: the pieces' sizes go round 1 to 16 from it.
  const std::size_t first_piece = (data[0] & 15) + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  tiva::AnsiParser whole;
  tiva::AnsiRecorder whole_actions;
  whole.Feed(input, whole_actions);

  tiva::AnsiParser split;
  tiva::AnsiRecorder split_actions;
  std::size_t piece = first_piece;
  for (std::size_t at = 0; at < input.size(); at += piece, piece = piece % 16 + 1) {
    split.Feed(input.substr(at, piece), split_actions);
  }

  if (whole_actions.lines != split_actions.lines) std::abort();
  if (whole.InSequence() != split.InSequence() || whole.ParamIndex() != split.ParamIndex()) std::abort();
  if (!std::ranges::equal(whole.Params(), split.Params())) std::abort();
  if (whole.ParamIndex() > tiva::kAnsiParamCount + 1) std::abort();
  return 0;
}
