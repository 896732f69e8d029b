// text_sink.h — where the program's standard output goes: one Write per
// write statement, as the door device needs to see them.
#pragma once

#include <string_view>

namespace tiva {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // One write statement's characters (may be empty: a bare flush).
  virtual void Write(std::string_view text) = 0;
};

}  // namespace tiva
