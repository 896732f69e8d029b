#include "platform/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

// Views the characters without copying them, so the text has to outlive the span; the literals
// passed here do.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class PosixFilesTest : public ::testing::Test {
 protected:
  // files_ is already constructed when TIVA_DRIVE_C is set here, so the drive mapping has to be
  // looked up later than construction.
  void SetUp() override {
    dir_.Write("c/RA/ExitInfo.Bbs", "drop file");
    dir_.MakeDir("c/RA/Node1");
    environment_.Set("TIVA_DRIVE_C", dir_.Path("c"));
  }
  // Runs before the members are destroyed, so the handles are closed while files_ and the
  // directory still exist.
  void TearDown() override {
    for (const FileHandle handle : opened_) (void)files_.Close(handle);
  }
  // Opens and remembers the handle for closing; returns the error.
  int OpenError(std::string_view path, std::uint8_t mode) {
    const IoValue<FileHandle> file = files_.Open(path, mode);
    // The handle is kept, not closed: a successful open goes on counting against later opens in
    // the same test.
    if (file.ok()) opened_.push_back(file.value);
    return file.error;
  }
  // Uses EXPECT, as ASSERT can only return from a void function. After a failure the test goes on
  // with whatever value the result holds.
  FileHandle MustOpen(std::string_view path, std::uint8_t mode) {
    const IoValue<FileHandle> file = files_.Open(path, mode);
    EXPECT_TRUE(file.ok()) << path << " mode " << int{mode} << " error " << file.error;
    if (file.ok()) opened_.push_back(file.value);
    return file.value;
  }
  // Reads from the current position one byte at a time until a read gives zero bytes. An error
  // ends the loop too and looks like the end of the file, so the caller's comparison has to catch
  // it.
  std::string ReadAll(FileHandle file) {
    std::string text;
    std::uint8_t byte = 0;
    for (;;) {
      const IoValue<std::size_t> n = files_.Read(file, std::span(&byte, 1));
      if (!n.ok() || n.value == 0) return text;
      text.push_back(static_cast<char>(byte));
    }
  }

  TempDir dir_;
  FakeEnvironment environment_;
  // Takes environment_, so it must be declared after it.
  PosixFiles files_{environment_};
  std::vector<FileHandle> opened_;
};

// Differs in case from c/RA/ExitInfo.Bbs in both the directory and the file name, so each open of
// it also tests the name matching.
constexpr std::string_view kDrop = "C:\\ra\\EXITINFO.BBS";

TEST_F(PosixFilesTest, OpenReportsWhatIsMissing) {
  struct Case {
    std::string path;
    std::uint8_t mode;
    int error;
  };
  // The low bits of a mode give the access (0 read, 1 write, 2 both) and bits 4 to 6 the sharing
  // mode, so 0x52 is sharing mode 5 with access 2. A missing last name is "file not found", while
  // a missing directory or an unmapped drive is "path not found".
  const Case kCases[] = {
      {std::string(kDrop), open_mode::kDefault, 0},
      {dir_.Path("c/ra\\exitinfo.bbs"), 0x20, 0},
      {"C:\\RA\\NONE.BBS", 0x20, dos_error::kFileNotFound},
      {"C:\\NONE\\EXITINFO.BBS", 0x20, dos_error::kPathNotFound},
      {"Q:\\RA\\EXITINFO.BBS", 0x20, dos_error::kPathNotFound},
      {"C:\\RA\\NODE1", 0x20, dos_error::kAccessDenied},  // a directory
      {std::string(kDrop), 0x03, 12},                     // no such access code
      {std::string(kDrop), 0x52, 12},                     // no such sharing mode
  };
  for (const Case& c : kCases) {
    const IoValue<FileHandle> file = files_.Open(c.path, c.mode);
    EXPECT_EQ(c.error, file.error) << c.path;
    if (file.ok()) {
      EXPECT_TRUE(files_.Close(file.value).ok()) << c.path;
    }
  }
}

TEST_F(PosixFilesTest, ReadsWritesAndSeeks) {
  const FileHandle file = MustOpen(kDrop, open_mode::kDefault);
  EXPECT_EQ("drop file", ReadAll(file));
  ASSERT_TRUE(files_.Seek(file, 5).ok());
  // The file has nine bytes, so from position 5 a 16-byte read can return only four; the count,
  // not the buffer size, says what is valid.
  std::uint8_t buffer[16] = {};
  const IoValue<std::size_t> n = files_.Read(file, buffer);
  EXPECT_EQ(4u, n.value);  // the rest of the file, then nothing
  EXPECT_EQ(0, std::string_view(reinterpret_cast<char*>(buffer), 4).compare("file"));
  ASSERT_TRUE(files_.SeekEnd(file).ok());
  ASSERT_TRUE(files_.Write(file, Bytes("!")).ok());
  EXPECT_EQ(10u, files_.Size(file).value);
  EXPECT_EQ("drop file!", dir_.Read("c/RA/ExitInfo.Bbs"));
  // The handle is used here as the host descriptor itself. Close-on-exec keeps the file from
  // staying open in programs started later.
  EXPECT_NE(0, fcntl(file, F_GETFD) & FD_CLOEXEC);
}

TEST_F(PosixFilesTest, HandlesKeepTheirDosAccess) {
  const FileHandle reader = MustOpen(kDrop, 0x40);
  const FileHandle writer = MustOpen(kDrop, 0x41);
  EXPECT_EQ(dos_error::kAccessDenied, files_.Write(reader, Bytes("x")).error);
  std::uint8_t byte = 0;
  // The host descriptor of a write-only open is O_RDWR, as OnlyOpensThatWriteGetWriteAccess
  // checks, so the host would allow this read: the refusal has to come from PosixFiles.
  EXPECT_EQ(dos_error::kAccessDenied, files_.Read(writer, std::span(&byte, 1)).error);
  EXPECT_EQ("drop file", dir_.Read("c/RA/ExitInfo.Bbs"));
}

TEST_F(PosixFilesTest, UnknownHandlesAreInvalid) {
  constexpr FileHandle kNotOurs = 0;  // standard input: open, but not a file of ours
  std::uint8_t byte = 0;
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Read(kNotOurs, std::span(&byte, 1)).error);
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Write(kNotOurs, Bytes("x")).error);
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Lock(kNotOurs, 0, 1).error);
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Close(kNotOurs).error);
  const IoValue<FileHandle> file = files_.Open(kDrop, 0x40);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(files_.Close(file.value).ok());
  // A closed handle must be forgotten at once, since the host may give the same number to the next
  // file opened.
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Close(file.value).error);
}

TEST_F(PosixFilesTest, AFailedWriteIsADiskWriteError) {
  const FileHandle file = MustOpen(kDrop, 0x41);
  // A file size limit refuses the write the way a full disk would; it is
  // set in a child, as it holds for the whole process.
  const pid_t child = fork();
  if (child == 0) {
    // The default action of SIGXFSZ would kill the child; with the signal ignored, the write past
    // the limit fails with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    // The write of 22 bytes starts at offset 0, so the host may accept the first four and report a
    // short count; that has to end as a disk write error too. _exit keeps the child from running
    // the test program's exit handlers, and its codes tell a wrong error (1) from a limit that
    // could not be set (2).
    _exit(files_.Write(file, Bytes("longer than four bytes")).error == dos_error::kDiskWriteError ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Where a file is expected, nothing else is opened: a FIFO would hold every
// read for ever, and devices, sockets and directories hold no file's data.
TEST_F(PosixFilesTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(0, mkfifo(dir_.Path("c/RA/Fifo.Bbs").c_str(), 0600));
  // The link has an innocent type of its own, so what counts is the file it leads to.
  ASSERT_EQ(0, symlink("Fifo.Bbs", dir_.Path("c/RA/ToFifo.Bbs").c_str()));
  // This link names itself, so following it never reaches a file.
  ASSERT_EQ(0, symlink("Loop.Bbs", dir_.Path("c/RA/Loop.Bbs").c_str()));
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir_.Path("c/RA/Socket.Bbs");
  // Strictly less, so that the zeroed array keeps a terminating null after the copied path.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(0, bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 1));

  struct Case {
    std::string path;
    int error;
  };
  const Case kCases[] = {
      {"C:\\RA\\FIFO.BBS", dos_error::kAccessDenied},   {"C:\\RA\\TOFIFO.BBS", dos_error::kAccessDenied},
      {"C:\\RA\\SOCKET.BBS", dos_error::kAccessDenied}, {"C:\\RA\\NODE1", dos_error::kAccessDenied},
      {"/dev/null", dos_error::kAccessDenied},          {"/dev/full", dos_error::kAccessDenied},
      {"C:\\RA\\LOOP.BBS", dos_error::kPathNotFound},  // it leads nowhere
  };
  for (const Case& c : kCases) {
    // Not each host has these devices, /dev/full above all; a missing one would give another
    // error.
    if (c.path.front() == '/' && !std::filesystem::exists(c.path)) continue;
    for (const std::uint8_t mode : {0x20, 0x40, 0x41, 0x42, 0x12}) {
      EXPECT_EQ(c.error, OpenError(c.path, mode)) << c.path << " mode " << int{mode};
    }
    // Create must refuse as well, and without replacing what is there: the check after the loop
    // finds the FIFO still a FIFO.
    const IoValue<FileHandle> created = files_.Create(c.path, 0x12);
    if (created.ok()) (void)files_.Close(created.value);
    EXPECT_EQ(c.error, created.error) << "created " << c.path;
  }
  close(listener);
  EXPECT_TRUE(std::filesystem::is_fifo(dir_.Path("c/RA/Fifo.Bbs")));
}

TEST_F(PosixFilesTest, OnlyOpensThatWriteGetWriteAccess) {
  struct Case {
    std::uint8_t mode;
    bool create;
    // The access of the host descriptor, which may be wider than the DOS access: 0x41 is
    // write-only to the caller but O_RDWR on the host.
    int host_access;
  };
  const Case kCases[] = {
      {0x00, false, O_RDONLY},
      {0x20, false, O_RDONLY},
      {0x40, false, O_RDONLY},
      {0x41, false, O_RDWR},
      {0x42, false, O_RDWR},
      {0x12, false, O_RDWR},
      // Emptying a file writes it, whatever the handle is for afterwards.
      {0x40, true, O_RDWR},
  };
  for (const Case& c : kCases) {
    const IoValue<FileHandle> file = c.create ? files_.Create("C:\\RA\\New.Dat", c.mode) : files_.Open(kDrop, c.mode);
    ASSERT_TRUE(file.ok()) << int{c.mode};
    EXPECT_EQ(c.host_access, fcntl(file.value, F_GETFL) & O_ACCMODE) << int{c.mode};
    EXPECT_EQ(0, fcntl(file.value, F_GETFL) & O_NONBLOCK) << int{c.mode};
    EXPECT_TRUE(files_.Close(file.value).ok());
  }
}

TEST_F(PosixFilesTest, CreateUsesAnExistingNameOrKeepsTheGivenOne) {
  const IoValue<FileHandle> existing = files_.Create("C:\\RA\\exitinfo.BBS", 0x11);
  ASSERT_TRUE(existing.ok());
  ASSERT_TRUE(files_.Write(existing.value, Bytes("new")).ok());
  ASSERT_TRUE(files_.Close(existing.value).ok());
  // Shows that Create emptied the file: writing over the old text without that would leave "newp
  // file". The name on disk keeps its own case.
  EXPECT_EQ("new", dir_.Read("c/RA/ExitInfo.Bbs"));

  // The directories are matched to RA and Node1 on disk, but the last name matches nothing and is
  // created just as given.
  const IoValue<FileHandle> fresh = files_.Create("C:\\ra\\node1\\UserDoes.1", 0x11);
  ASSERT_TRUE(fresh.ok());
  ASSERT_TRUE(files_.Close(fresh.value).ok());
  EXPECT_TRUE(dir_.Exists("c/RA/Node1/UserDoes.1"));
  EXPECT_EQ(dos_error::kPathNotFound, files_.Create("C:\\RA\\NONE\\X", 0x11).error);
}

TEST_F(PosixFilesTest, CreateNewIsExclusive) {
  EXPECT_EQ(dos_error::kAccessDenied, files_.CreateNew("C:\\RA\\EXITINFO.BBS", 0x12).error);
  const IoValue<FileHandle> first = files_.CreateNew("C:\\RA\\Lock.Tmp", 0x12);
  ASSERT_TRUE(first.ok());
  opened_.push_back(first.value);
  // The host may see LOCK.TMP and Lock.Tmp as two names, so an exclusive create on the host alone
  // would let both exist. The existing entry has to be looked for in any case first.
  EXPECT_EQ(dos_error::kAccessDenied, files_.CreateNew("C:\\RA\\LOCK.TMP", 0x12).error);
  EXPECT_EQ(dos_error::kAccessDenied, files_.CreateNew("C:\\RA\\lock.tmp", 0x12).error);
}

TEST_F(PosixFilesTest, SharingModesDecideASecondOpen) {
  struct Case {
    std::uint8_t first, second;
    int error;
    std::string_view why;
  };
  // Two opens get along when neither denies an access the other uses. For 0x22 then 0x20, the
  // second denies writing and the first writes, so it fails with 5, access denied; for 0x31 then
  // 0x41, the first denies reading but the second only writes, so it succeeds. The check runs both
  // ways, which is why the order within a pair does not excuse a conflict.
  constexpr Case kCases[] = {
      {0x20, 0x20, 0, "two readers that deny writing"},
      {0x20, 0x40, 0, "a reader beside a deny-write reader"},
      {0x20, 0x42, 5, "a writer against deny-write"},
      {0x20, 0x41, 5, "a writer against deny-write"},
      {0x22, 0x40, 0, "a reader beside a deny-write writer"},
      {0x22, 0x20, 5, "denying write to an open writer"},
      {0x22, 0x22, 5, "two log writers: one at a time"},
      {0x12, 0x40, 5, "deny-all keeps out a reader"},
      {0x12, 0x41, 5, "deny-all keeps out a writer"},
      {0x11, 0x00, 5, "deny-all keeps out compatibility mode"},
      {0x40, 0x12, 5, "deny-all while another has it open"},
      {0x02, 0x02, 0, "compatibility counts as deny-none"},
      {0x02, 0x20, 5, "denying write to a compatibility writer"},
      {0x00, 0x20, 0, "a compatibility reader does not write"},
      {0x40, 0x30, 5, "denying read to an open reader"},
      {0x31, 0x41, 0, "deny-read lets a writer in"},
      {0x31, 0x40, 5, "deny-read keeps out a reader"},
      {0x42, 0x42, 0, "deny-none beside deny-none"},
  };
  for (const Case& c : kCases) {
    const IoValue<FileHandle> first = files_.Open(kDrop, c.first);
    ASSERT_TRUE(first.ok()) << c.why;
    // Both opens come from one process and one PosixFiles, so sharing has to be decided for each
    // open; locks owned by the process as a whole would never conflict here.
    const IoValue<FileHandle> second = files_.Open(kDrop, c.second);
    EXPECT_EQ(c.error, second.error) << std::hex << int{c.first} << " then " << int{c.second} << ": " << c.why;
    if (second.ok()) (void)files_.Close(second.value);
    ASSERT_TRUE(files_.Close(first.value).ok());
    // Closing the first open withdraws everything it announced.
    const IoValue<FileHandle> again = files_.Open(kDrop, c.second);
    EXPECT_TRUE(again.ok()) << c.why;
    if (again.ok()) (void)files_.Close(again.value);
  }
}

// An open that announces what it denies before it finds the conflict has to withdraw that again
// when it is refused.
TEST_F(PosixFilesTest, ARefusedOpenLeavesNoTrace) {
  const FileHandle reader = MustOpen(kDrop, 0x40);
  EXPECT_EQ(dos_error::kAccessDenied, OpenError(kDrop, 0x12));
  // The refused deny-all open must not keep out a writer now.
  EXPECT_EQ(0, OpenError(kDrop, 0x42));
  (void)reader;
}

// The sharing decision has to come before the file is emptied. Truncating as part of the host's
// open would destroy the data of a file that another handle holds with deny-all.
TEST_F(PosixFilesTest, ARefusedCreateDoesNotEmptyTheFile) {
  const FileHandle holder = MustOpen(kDrop, 0x12);
  EXPECT_EQ(dos_error::kAccessDenied, files_.Create(kDrop, 0x11).error);
  EXPECT_EQ("drop file", dir_.Read("c/RA/ExitInfo.Bbs"));
  (void)holder;
}

TEST_F(PosixFilesTest, SharingHoldsBetweenProcesses) {
  // The child reports on ready that it holds the file, and waits on done until it may end. Without
  // the first pipe the parent could try its open too early.
  int ready[2];
  int done[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(done));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another node: holds the drop file with deny-all until told to end.
    PosixFiles other(environment_);
    const bool opened = other.Open(kDrop, 0x12).ok();
    char byte = opened ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    // Ends without closing the file or running the destructor of other, so the hold has to vanish
    // with the process, as it would when a node dies.
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(1, read(ready[0], &answer, 1));
  ASSERT_EQ('y', answer);
  EXPECT_EQ(dos_error::kAccessDenied, OpenError(kDrop, 0x40));
  ASSERT_EQ(1, write(done[1], "x", 1));
  int status = 0;
  // Waits for the child to be gone, and its descriptors with it, before the file is opened again.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_EQ(0, OpenError(kDrop, 0x40));
  for (const int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(PosixFilesTest, RecordLocksKeepOtherOpensOut) {
  const FileHandle a = MustOpen(kDrop, 0x42);
  const FileHandle b = MustOpen(kDrop, 0x42);
  struct Step {
    FileHandle file;
    bool lock;
    // An empty range needs its own handling: to POSIX record locks a length of 0 means "to the end
    // of the file", which would run into a's bytes 10 to 14.
    std::uint64_t offset, length;
    int error;
  };
  // The steps build on one another, so their order matters. a first holds bytes 10 to 14: locking
  // 14+2 touches byte 14 and fails, 15+5 does not. Once a unlocks, b gets byte 12 and ends up
  // holding 12 and 15 to 19. The last two are refused although nobody holds those bytes: the first
  // offset is huge, and 1 plus the second length wraps to 0 in 64 bits.
  const Step kSteps[] = {
      {a, true, 10, 5, 0},
      {a, true, 12, 1, 0},  // the holder itself may lock again
      {b, true, 12, 1, dos_error::kLockViolation},
      {b, true, 14, 2, dos_error::kLockViolation},
      {b, true, 15, 5, 0},  // next to a's range
      {b, true, 0, 0, 0},   // an empty range locks nothing
      {a, false, 10, 5, 0},
      {b, true, 12, 1, 0},
      {a, true, 0x7FFF'FFFF'0000'0000, 1, dos_error::kLockViolation},
      {a, true, 1, 0xFFFF'FFFF'FFFF'FFFF, dos_error::kLockViolation},
  };
  for (const Step& s : kSteps) {
    const IoResult result =
        s.lock ? files_.Lock(s.file, s.offset, s.length) : files_.Unlock(s.file, s.offset, s.length);
    EXPECT_EQ(s.error, result.error) << (s.file == a ? "a " : "b ") << (s.lock ? "locks " : "unlocks ") << s.offset
                                     << "+" << s.length;
  }
  EXPECT_EQ(dos_error::kLockViolation, files_.Lock(a, 0, 1ull << 40).error);  // b holds 12..20
  // Record locks never touch what the opens announced.
  EXPECT_EQ(0, OpenError(kDrop, 0x42));
  // a and b still have the file open, which a deny-all open cannot accept.
  EXPECT_EQ(dos_error::kAccessDenied, OpenError(kDrop, 0x12));
}

TEST_F(PosixFilesTest, ClosingReleasesRecordLocks) {
  // Opened directly rather than with MustOpen, because the test closes it halfway and TearDown
  // must not close it again.
  const IoValue<FileHandle> a = files_.Open(kDrop, 0x42);
  const FileHandle b = MustOpen(kDrop, 0x42);
  ASSERT_TRUE(a.ok());
  // Covers bytes 0 to 213 of a nine-byte file: a lock may reach past the end of the data.
  ASSERT_TRUE(files_.Lock(a.value, 0, 214).ok());
  EXPECT_EQ(dos_error::kLockViolation, files_.Lock(b, 100, 1).error);
  ASSERT_TRUE(files_.Close(a.value).ok());
  EXPECT_TRUE(files_.Lock(b, 100, 1).ok());
}

TEST_F(PosixFilesTest, ExistsFindsFilesAndDirectoriesInAnyCase) {
  struct Case {
    std::string path;
    bool exists;
  };
  // Covers a trailing backslash, an unmapped drive and the empty path, and a host path whose "C"
  // has to match the directory "c". Every failure is plain false, with no reason given.
  const Case kCases[] = {
      {"C:\\RA\\EXITINFO.BBS", true},
      {"C:\\ra\\node1", true},
      {"C:\\RA\\NODE1\\", true},
      {"C:\\RA\\CONFIG.RA", false},
      {"C:\\NONE\\X", false},
      {"Z:\\RA", false},
      {dir_.Path("C/RA/exitinfo.bbs"), true},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.exists, files_.Exists(c.path)) << c.path;
}

TEST_F(PosixFilesTest, DeleteRemovesTheMatchingFile) {
  // A directory is refused rather than removed. The refusals come first, while the drop file is
  // still there.
  EXPECT_EQ(dos_error::kAccessDenied, files_.Delete("C:\\RA\\NODE1").error);
  EXPECT_EQ(dos_error::kFileNotFound, files_.Delete("C:\\RA\\NONE.BBS").error);
  EXPECT_EQ(dos_error::kPathNotFound, files_.Delete("C:\\NONE\\X.BBS").error);
  EXPECT_TRUE(files_.Delete("c:\\ra\\exitinfo.bbs").ok());
  EXPECT_FALSE(dir_.Exists("c/RA/ExitInfo.Bbs"));
}

TEST_F(PosixFilesTest, DirectoriesAndFullPaths) {
  // The current directory belongs to the whole process, so the results are gathered first and the
  // old directory is restored before they are checked. The ASSERT below can return early only if
  // the change itself was refused.
  const std::string saved = std::filesystem::current_path();
  ASSERT_TRUE(files_.ChangeDirectory("C:\\ra\\NODE1").ok());
  const IoValue<std::string> current = files_.CurrentDirectory();
  const std::string full = files_.FullPath("Sub\\X.DAT");
  const IoValue<std::string> host = files_.HostPath("..\\exitinfo.bbs");
  const IoResult missing = files_.ChangeDirectory("C:\\RA\\NONE");
  const IoResult file = files_.ChangeDirectory("C:\\RA\\EXITINFO.BBS");
  std::filesystem::current_path(saved);

  // The host reports the current directory with its links resolved, so the expected path has to be
  // resolved as well.
  const std::string node = std::filesystem::canonical(dir_.Path("c/RA/Node1"));
  EXPECT_EQ(node, current.value);
  // FullPath only puts the current directory in front and keeps backslashes and case, whereas
  // HostPath turns the separators and finds the name on disk.
  EXPECT_EQ(node + "/Sub\\X.DAT", full);
  EXPECT_EQ(node + "/../ExitInfo.Bbs", host.value);
  EXPECT_EQ(dos_error::kPathNotFound, missing.error);
  EXPECT_EQ(dos_error::kPathNotFound, file.error);
  // Paths that start at a root or name a drive come back unchanged, even "c:x", which has no
  // backslash after the drive.
  for (const std::string_view rooted : {"C:\\RA\\X", "c:x", "\\RA\\X", "/srv/bbs\\X"}) {
    EXPECT_EQ(rooted, files_.FullPath(rooted));
  }
}

TEST_F(PosixFilesTest, AFullPathKeepsItsParentsOnTheDrive) {
  dir_.Write("outside.txt", "not on drive C");
  const std::string saved = std::filesystem::current_path();
  ASSERT_TRUE(files_.ChangeDirectory("C:\\RA\\NODE1").ok());
  const std::string full = files_.FullPath("..\\..\\..\\..\\outside.txt");
  const std::string within = files_.FullPath("..\\EXITINFO.BBS");
  std::filesystem::current_path(saved);

  const std::string node = std::filesystem::canonical(dir_.Path("c/RA/Node1"));
  // Node1 lies two levels below the drive's root, so two of the four parents are kept and the path
  // ends at c/outside.txt. The file written above lies beside c, so the open finds nothing.
  EXPECT_EQ(node + "/..\\..\\outside.txt", full);
  EXPECT_EQ(dos_error::kFileNotFound, files_.Open(full, 0x20).error);
  EXPECT_EQ(node + "/..\\EXITINFO.BBS", within);
  EXPECT_EQ(0, OpenError(within, 0x20));
}

TEST_F(PosixFilesTest, ProgramPathIsTheRunningBinary) {
  const IoValue<std::string> program = files_.ProgramPath();
  ASSERT_TRUE(program.ok());
  EXPECT_EQ('/', program.value.front());
  EXPECT_TRUE(std::filesystem::exists(program.value)) << program.value;
}

TEST_F(PosixFilesTest, RenameReplacesTheFileUnderTheNameItHad) {
  dir_.Write("c/RA/new.tmp", "new record");
  ASSERT_TRUE(files_.Rename("C:\\RA\\NEW.TMP", "C:\\RA\\EXITINFO.BBS").ok());
  EXPECT_EQ("new record", dir_.Read("c/RA/ExitInfo.Bbs")) << "the BBS's spelling stays";
  EXPECT_FALSE(dir_.Exists("c/RA/EXITINFO.BBS"));
  EXPECT_FALSE(dir_.Exists("c/RA/new.tmp"));
  EXPECT_EQ(dos_error::kFileNotFound, files_.Rename("C:\\RA\\NEW.TMP", "C:\\RA\\EXITINFO.BBS").error);
}

TEST_F(PosixFilesTest, CopyOwnerAndModeGivesTheNewFileTheOldOnesPermissions) {
  ASSERT_EQ(0, chmod(dir_.Path("c/RA/ExitInfo.Bbs").c_str(), 0640));
  const IoValue<FileHandle> made = files_.CreateNew("C:\\RA\\NEW.TMP", 0x11);
  ASSERT_TRUE(made.ok());
  opened_.push_back(made.value);
  ASSERT_TRUE(files_.CopyOwnerAndMode("C:\\RA\\EXITINFO.BBS", made.value).ok());
  ASSERT_TRUE(files_.Sync(made.value).ok());
  struct stat old_file {};
  struct stat new_file {};
  ASSERT_EQ(0, stat(dir_.Path("c/RA/ExitInfo.Bbs").c_str(), &old_file));
  ASSERT_EQ(0, stat(dir_.Path("c/RA/NEW.TMP").c_str(), &new_file));
  EXPECT_EQ(0640u, new_file.st_mode & 07777);
  EXPECT_EQ(old_file.st_uid, new_file.st_uid);
  EXPECT_EQ(old_file.st_gid, new_file.st_gid);
  EXPECT_EQ(dos_error::kFileNotFound, files_.CopyOwnerAndMode("C:\\RA\\GONE.BBS", made.value).error);
}

TEST_F(PosixFilesTest, SyncAndSyncDirectoryAnswerForRealFilesOnly) {
  const FileHandle file = MustOpen(kDrop, 0x42);
  EXPECT_TRUE(files_.Sync(file).ok());
  EXPECT_EQ(dos_error::kInvalidHandle, files_.Sync(file + 1000).error);
  EXPECT_TRUE(files_.SyncDirectory("C:\\RA\\EXITINFO.BBS").ok());
  EXPECT_EQ(dos_error::kPathNotFound, files_.SyncDirectory("C:\\NOWHERE\\EXITINFO.BBS").error);
}

TEST_F(PosixFilesTest, FailuresCarryTheHostsOwnCause) {
  ASSERT_EQ(0, chmod(dir_.Path("c/RA/ExitInfo.Bbs").c_str(), 0444));
  // Root may write anything; only an unprivileged program sees the refusal.
  if (geteuid() != 0) {
    const IoValue<FileHandle> refused = files_.Open(kDrop, 0x41);
    EXPECT_EQ(dos_error::kAccessDenied, refused.error);
    EXPECT_EQ(EACCES, refused.host_error);
  }
  const IoResult gone = files_.Rename("C:\\RA\\NODE1", "C:\\RA\\EXITINFO.BBS");
  EXPECT_FALSE(gone.ok());
  EXPECT_EQ(ENOTDIR, gone.host_error);
}

}  // namespace
}  // namespace tiva
