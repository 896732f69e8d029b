#include "platform/serial_port_termios.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tiva {

namespace {

// Raw bytes both ways, 8 data bits, no parity, one stop bit. The speed is
// left alone: the BBS answered the call at it. CLOCAL is cleared so that
// the DCD line counts; HUPCL is cleared so that closing never hangs up.
termios RawLine(termios line) {
  line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
  line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CLOCAL | HUPCL);
  line.c_cflag |= CS8 | CREAD;
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  return line;
}

}  // namespace

TermiosSerialPort::TermiosSerialPort(std::string path, int send_bound_ms)
    : path_(std::move(path)), send_bound_ms_(send_bound_ms) {}

TermiosSerialPort::~TermiosSerialPort() { Deinit(); }

std::uint16_t TermiosSerialPort::Init() {
  if (fd_ >= 0) return kDriverReady;
  // O_NONBLOCK: the open must not wait for carrier, and no read or write
  // may ever wait; this open file is the door's own, so the flag is too.
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  termios line{};
  if (tcgetattr(fd, &line) != 0) {
    close(fd);
    return 0;
  }
  const termios raw = RawLine(line);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    close(fd);
    return 0;
  }
  saved_ = line;
  saved_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  fd_ = fd;
  lost_ = false;
  driver_queue_empty_ = false;
  out_.Clear();
  pacer_.Expire();
  held_.reset();
  return kDriverReady;
}

void TermiosSerialPort::Deinit() {
  if (fd_ < 0) return;
  Push();
  out_.Clear();
  (void)tcsetattr(fd_, TCSANOW, &saved_);
  close(fd_);
  fd_ = -1;
  held_.reset();
}

void TermiosSerialPort::ReadAhead() {
  if (fd_ < 0 || lost_ || held_) return;
  std::uint8_t byte = 0;
  switch (ReadByteNow(fd_, false, byte)) {
    case LinkRead::kByte:
      held_ = byte;
      break;
    case LinkRead::kEnded:
      // A line hung up by a carrier drop reads as end of file; the other
      // side of a pseudo-terminal closing reads as an I/O error.
      lost_ = true;
      break;
    case LinkRead::kNothing:
      break;
  }
}

bool TermiosSerialPort::CarrierDetected() {
  if (lost_) return false;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CD) != 0;
  if (errno == EINVAL || errno == ENOTTY) return !PeerHungUp(fd_);
  return false;
}

void TermiosSerialPort::Recheck() {
  ReadAhead();
  carrier_ = CarrierDetected();
  // The driver's queue matters only once nothing is held here.
  if (out_.empty() && !driver_queue_empty_) {
    int queued = 0;
    driver_queue_empty_ = ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0;
  }
}

std::uint16_t TermiosSerialPort::Status() {
  if (fd_ < 0) return 0;
  if (pacer_.Due()) {
    Recheck();
    pacer_.Checked();
  }
  std::uint16_t status = 0;
  if (!lost_ && carrier_) status |= kStatusCarrier;
  if (held_) status |= kStatusReceiveReady;
  if (lost_ || (out_.empty() && driver_queue_empty_)) status |= kStatusTransmitEmpty;
  return status;
}

void TermiosSerialPort::Send(std::uint8_t ch) {
  if (fd_ < 0 || lost_) return;
  if (out_.full()) WriteOut(WriteGoal::kSome);
  if (!lost_) (void)out_.Append(ch);
}

void TermiosSerialPort::Push() {
  if (fd_ >= 0 && !lost_ && !out_.empty()) WriteOut(WriteGoal::kAll);
}

void TermiosSerialPort::WriteOut(WriteGoal goal) {
  bool wrote = false;
  const LinkWrite result = out_.WriteOut(fd_, false, goal, send_bound_ms_, wrote);
  if (wrote) driver_queue_empty_ = false;
  if (result == LinkWrite::kSent) return;
  // The line has taken nothing for the whole bound: the caller is gone.
  lost_ = true;
  out_.Clear();
}

std::uint8_t TermiosSerialPort::Receive() {
  ReadAhead();
  if (!held_) return 0;
  const std::uint8_t byte = *held_;
  held_.reset();
  // Input comes in bursts: the next status reads the next byte ahead at once.
  pacer_.Expire();
  return byte;
}

void TermiosSerialPort::SetDtr(bool raise) {
  if (fd_ < 0) return;
  // What the door sent before it hung up still reaches the caller.
  if (!raise) Push();
  // The modem lines change now; the next status shows it.
  pacer_.Expire();
  const int dtr = TIOCM_DTR;
  if (ioctl(fd_, raise ? TIOCMBIS : TIOCMBIC, &dtr) != 0 && !raise) {
    // No modem lines to drop: the hang-up can only end the link here.
    lost_ = true;
  }
}

void TermiosSerialPort::PurgeOutput() {
  out_.Clear();
  if (fd_ >= 0) (void)tcflush(fd_, TCOFLUSH);
}

void TermiosSerialPort::SetBreak(bool on) {
  if (fd_ >= 0) (void)ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

void TermiosSerialPort::AddWakeDescriptors(std::vector<int>& fds) {
  // A wait follows: whatever wakes it is seen by the next status.
  pacer_.Expire();
  if (fd_ >= 0 && !lost_ && !held_) fds.push_back(fd_);
}

}  // namespace tiva
