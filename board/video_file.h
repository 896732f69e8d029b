// video_file.h — a door's TIVA_VIDEO file read from outside: the 80x25
// cells the door keeps live in it.
#pragma once

#include <memory>
#include <string>

#include "board/screen_cells.h"

namespace tiva::board {

// The door writes the file through a shared mapping, which raises no file
// change notification, so it is read again whenever the screen is looked
// at. Owns its descriptor.
class VideoFile {
 public:
  // A file, or a message saying why there is none.
  struct Opened {
    std::unique_ptr<VideoFile> file;
    std::string error;
  };

  // Opens `path` for reading. A missing or unreadable path, anything but a
  // regular file, or a size other than 4000 bytes gives "path: reason".
  static Opened Open(const std::string& path);

  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Reads the cells as they are now. False, with `error` set the same way,
  // when the file no longer holds a whole screen.
  bool Read(ScreenCells& cells, std::string& error) const;

  const std::string& Path() const { return path_; }

 private:
  VideoFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

}  // namespace tiva::board
