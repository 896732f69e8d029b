// door_keys_fifo.h — the write end of a door's TIVA_LOCAL_KEYS FIFO: the
// sysop's keys go in as the terminal sent them, and the FIFO tells when the
// door that reads it has ended.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace tiva::board {

// Never blocks: the FIFO is opened and written without waiting. The door
// holds the FIFO open for reading (and writing) for as long as it runs, so
// this end opening, writing and closing never shows the door an end of
// file, and any number of consoles may hold it at once. Owns its
// descriptor.
class DoorKeysFifo {
 public:
  // A FIFO, or a message saying why there is none.
  struct Opened {
    std::unique_ptr<DoorKeysFifo> fifo;
    std::string error;
  };

  // Opens `path` for writing. A missing path, anything but a FIFO, or a
  // FIFO that nothing reads (no door runs on it) gives "path: reason".
  static Opened Open(const std::string& path);

  ~DoorKeysFifo();
  DoorKeysFifo(const DoorKeysFifo&) = delete;
  DoorKeysFifo& operator=(const DoorKeysFifo&) = delete;

  // Queues `keys` as one piece and writes what the FIFO takes now. A piece
  // goes in whole (pieces up to PIPE_BUF bytes are written in one go, so
  // keys from two consoles never interleave); one that does not fit waits
  // for Flush. While a door that has stopped reading leaves more than
  // kMaxWaiting bytes waiting, further keys are dropped.
  void Send(std::string_view keys);
  // Writes waiting pieces, as far as the FIFO takes them.
  void Flush();

  // For poll(): the descriptor and the events to wait for (room to write,
  // while keys wait). The door's end shows as POLLERR whatever is asked.
  int Descriptor() const { return fd_; }
  short WantedEvents() const;
  // Takes poll()'s answer for the descriptor.
  void OnPollResult(short revents);

  // True once nothing reads the FIFO any more: the door has ended.
  bool DoorEnded();

  static constexpr std::size_t kMaxWaiting = 4096;

 private:
  explicit DoorKeysFifo(int fd) : fd_(fd) {}

  int fd_;
  std::deque<std::string> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool ended_ = false;
};

}  // namespace tiva::board
