// shared_records.h — a door's own file of fixed-size records that the door
// on every node of the BBS reads and writes at the same time, each record
// held under the host's record lock while it is read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "kit/core/door_state.h"

namespace tiva {

class SharedRecords {
 public:
  // Opens `path` (made, empty, when it is missing) for reading and writing,
  // shared with every other node; `record_size` bytes make a record (at
  // least 1). A file that cannot be opened or made is a run-time error on
  // `path`, as is every later read, write or close that fails.
  SharedRecords(DoorState& state, std::string path, std::size_t record_size);
  ~SharedRecords();  // closes the file
  SharedRecords(const SharedRecords&) = delete;
  SharedRecords& operator=(const SharedRecords&) = delete;

  [[nodiscard]] std::size_t record_size() const { return record_size_; }

  // The whole records the file holds now (a cut-off record at its end does
  // not count).
  [[nodiscard]] std::uint32_t Count();

  // Record `index` into `record` (record_size bytes), read while no other
  // node writes it; false, with `record` untouched, for a record past the
  // end of the file.
  [[nodiscard]] bool Read(std::uint32_t index, std::span<std::uint8_t> record);

  // Writes `record` (record_size bytes) as record `index` while no other
  // node reads or writes it; a file too short for it grows (with zeros
  // between).
  void Write(std::uint32_t index, std::span<const std::uint8_t> record);

  // Reads record `index` (all zeros past the end), lets `change` alter it
  // and writes it back, the record held all along: two nodes updating one
  // record at once both have their change in it (a counter, the next slot
  // of a ring).
  void Update(std::uint32_t index, const std::function<void(std::span<std::uint8_t>)>& change);

 private:
  std::uint64_t OffsetOf(std::uint32_t index) const { return std::uint64_t{index} * record_size_; }
  bool ReadUnheld(std::uint32_t index, std::span<std::uint8_t> record);
  void WriteUnheld(std::uint32_t index, std::span<const std::uint8_t> record);
  [[noreturn]] void Fail(int error);

  DoorState& state_;
  std::string path_;
  std::size_t record_size_;
  FileHandle file_ = -1;
};

}  // namespace tiva
