// bbsfiles_testing.h — small helpers for the tests of the BBS file readers:
// a sink that records standard output, and a Files wrapper that delivers
// reads in small pieces or fails chosen operations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/text_sink.h"
#include "platform/files.h"
#include "platform/testing/forwarding_files.h"

namespace tiva {

// Keeps every write statement's text, in order.
class RecordingSink : public TextSink {
 public:
  void Write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Forwards to `inner`, but hands out at most `max_read` bytes per Read
// (0: no limit) and fails Read, Write, Close or Delete with the error set
// for it (a failed Delete deletes nothing).
// Every open and create is noted with its path and DOS open mode.
class FaultyFiles : public ForwardingFiles {
 public:
  explicit FaultyFiles(Files& inner) : ForwardingFiles(inner) {}

  struct Opening {
    std::string path;
    std::uint8_t mode;
  };
  std::vector<Opening> openings;

  std::size_t max_read = 0;
  int read_error = 0;
  int write_error = 0;
  int close_error = 0;
  int delete_error = 0;
  int closes = 0;

  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    openings.push_back({std::string(path), mode});
    return inner_.Open(path, mode);
  }
  IoValue<FileHandle> Create(std::string_view path, std::uint8_t mode) override {
    openings.push_back({std::string(path), mode});
    return inner_.Create(path, mode);
  }
  IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override {
    openings.push_back({std::string(path), mode});
    return inner_.CreateNew(path, mode);
  }
  IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) override {
    if (read_error != 0) return IoValue<std::size_t>::Fail(read_error);
    if (max_read != 0 && buffer.size() > max_read) buffer = buffer.first(max_read);
    return inner_.Read(file, buffer);
  }
  IoResult Write(FileHandle file, std::span<const std::uint8_t> bytes) override {
    if (write_error != 0) return {write_error};
    return inner_.Write(file, bytes);
  }
  IoResult Close(FileHandle file) override {
    ++closes;
    const IoResult closed = inner_.Close(file);
    if (close_error != 0) return {close_error};
    return closed;
  }
  IoResult Delete(std::string_view path) override {
    if (delete_error != 0) return {delete_error};
    return inner_.Delete(path);
  }
};

}  // namespace tiva
