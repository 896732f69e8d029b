// record_file.h — reading record images from a BBS file into memory,
// with the kit's rule that an I/O error there is a run-time error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/files.h"

namespace tiva {

// Closes `file` (whatever that answers) and ends the program with run-time
// error `error` on `name` (the path it was opened by): the handle is given
// back first, so that the exit handler can still open the same file.
[[noreturn]] void FailAfterClose(Files& files, FileHandle file, int error, std::string_view name);

// Reads into `buffer` until it is full or the file ends, going on after
// reads that deliver less than asked. The bytes read, or the first error.
IoValue<std::size_t> ReadFully(Files& files, FileHandle file, std::span<std::uint8_t> buffer);

// Reads up to image.size() bytes from the start of the open `file` into
// `image` (a shorter file fills only the start; the rest keeps what it
// held) and closes it. A read or close error is a run-time error on
// `name`, the path the file was opened by.
void ReadRecordAndClose(Files& files, FileHandle file, std::span<std::uint8_t> image, std::string_view name);

}  // namespace tiva
