#include "platform/serial_port_termios.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tiva {

namespace {

// Raw bytes both ways, 8 data bits, no parity, one stop bit. The speed is
// left alone: the BBS answered the call at it. CLOCAL is cleared so that
// the DCD line counts; HUPCL is cleared so that closing never hangs up.
termios RawLine(termios line) {
  line.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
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
    : path_(std::move(path)), stream_(send_bound_ms) {}

TermiosSerialPort::~TermiosSerialPort() { Deinit(); }

std::uint16_t TermiosSerialPort::Init() {
  if (stream_.attached()) return kDriverReady;
  // O_NONBLOCK: the open must not wait for carrier, and no read or write
  // may ever wait; this open file is the door's own, so the flag is too.
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure_ = std::strerror(errno);
    return 0;
  }
  termios line{};
  if (tcgetattr(fd, &line) != 0) {
    failure_ = errno == ENOTTY ? "not a serial device or terminal" : std::strerror(errno);
    close(fd);
    return 0;
  }
  const termios raw = RawLine(line);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    failure_ = std::strerror(errno);
    close(fd);
    return 0;
  }
  saved_ = line;
  saved_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  stream_.Attach(fd, false, fd, false);
  return kDriverReady;
}

void TermiosSerialPort::Deinit() {
  if (!stream_.attached()) return;
  const int fd = stream_.read_fd();
  stream_.Detach();
  (void)tcsetattr(fd, TCSANOW, &saved_);
  close(fd);
}

bool TermiosSerialPort::CarrierDetected() {
  if (stream_.lost()) return false;
  int lines = 0;
  if (ioctl(stream_.read_fd(), TIOCMGET, &lines) == 0) return (lines & TIOCM_CD) != 0;
  if (errno == EINVAL || errno == ENOTTY) return !PeerHungUp(stream_.read_fd());
  return false;
}

void TermiosSerialPort::Recheck() {
  stream_.ReadAhead();
  carrier_ = CarrierDetected();
  // The driver's queue matters only once nothing is held here.
  if (stream_.nothing_held() && !stream_.queue_empty()) {
    int queued = 0;
    stream_.set_queue_empty(ioctl(stream_.read_fd(), TIOCOUTQ, &queued) != 0 || queued == 0);
  }
}

std::uint16_t TermiosSerialPort::Status() {
  if (!stream_.attached()) return 0;
  if (stream_.StatusDue()) {
    Recheck();
    stream_.Checked();
  }
  return stream_.StatusWord(carrier_);
}

void TermiosSerialPort::Send(std::uint8_t ch) { stream_.Send(ch); }

void TermiosSerialPort::Push() { stream_.Push(); }

std::uint8_t TermiosSerialPort::Receive() { return stream_.Receive(); }

void TermiosSerialPort::SetDtr(bool raise) {
  if (!stream_.attached()) return;
  // What the door sent before it hung up still reaches the caller.
  if (!raise) stream_.Push();
  // The modem lines change now; the next status shows it.
  stream_.Expire();
  const int dtr = TIOCM_DTR;
  if (ioctl(stream_.read_fd(), raise ? TIOCMBIS : TIOCMBIC, &dtr) != 0 && !raise) {
    // No modem lines to drop: the hang-up can only end the link here.
    stream_.MarkLost();
  }
}

void TermiosSerialPort::PurgeOutput() {
  stream_.Purge();
  if (stream_.attached()) (void)tcflush(stream_.read_fd(), TCOFLUSH);
}

void TermiosSerialPort::SetBreak(bool on) {
  if (stream_.attached()) (void)ioctl(stream_.read_fd(), on ? TIOCSBRK : TIOCCBRK);
}

void TermiosSerialPort::AddWakeDescriptors(std::vector<int>& fds) { stream_.AddWakeDescriptor(fds); }

}  // namespace tiva
