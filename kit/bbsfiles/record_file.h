// record_file.h — moving a whole record image between a BBS file and
// memory, with the kit's rule that an I/O error there is a run-time error.
#pragma once

#include <cstdint>
#include <span>

#include "platform/files.h"

namespace tiva {

// Reads up to image.size() bytes from the start of the open `file` into
// `image` (a shorter file fills only the start; the rest keeps what it
// held) and closes it. A read or close error is a run-time error.
void ReadRecordAndClose(Files& files, FileHandle file, std::span<std::uint8_t> image);

// Writes `image` over the first image.size() bytes of the open `file`
// (bytes beyond stay; a shorter file grows) and closes it. A seek, write
// or close error is a run-time error.
void WriteRecordAndClose(Files& files, FileHandle file, std::span<const std::uint8_t> image);

}  // namespace tiva
