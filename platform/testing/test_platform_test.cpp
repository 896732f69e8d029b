#include "platform/testing/test_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

TEST(TestPlatformTest, WiresEveryFakeIntoThePlatform) {
  TestPlatform t;
  EXPECT_EQ(&t.clock, t.platform.clock);
  EXPECT_EQ(&t.screen, t.platform.screen);
  EXPECT_EQ(&t.console, t.platform.console);
  EXPECT_EQ(&t.keyboard, t.platform.keyboard);
  EXPECT_EQ(&t.files, t.platform.files);
  EXPECT_EQ(&t.environment, t.platform.environment);
  EXPECT_EQ(&t.waiter, t.platform.waiter);

  t.platform.screen->PutCell(0, 0, 'A', 7);
  EXPECT_EQ('A', t.screen.Cells()[0]);
  EXPECT_EQ('A', t.video[0]) << "published to the bytes behind the screen";
  t.platform.waiter->WaitForInput({}, 55);
  EXPECT_EQ(1u, t.platform.clock->Ticks());
}

TEST(TestPlatformTest, PortsOpenOntoTheOneFake) {
  TestPlatform t;
  t.serial.incoming = "hi";
  {
    std::unique_ptr<SerialPort> port = t.platform.open_serial_port(0).port;
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(kDriverReady, port->Init());
    port->Send('x');
    EXPECT_EQ(kStatusCarrier | kStatusReceiveReady | kStatusTransmitEmpty, port->Status());
    EXPECT_EQ('h', port->Receive());
    port->SetDtr(false);
  }
  // The kit dropped its port; the fake and its record stay.
  EXPECT_EQ("x", t.serial.sent);
  // One Receive took the 'h' from the front of "hi".
  EXPECT_EQ("i", t.serial.incoming);
  // Send, Status and Receive leave no entry in the record, and destroying the view adds no Deinit.
  EXPECT_EQ((std::vector<std::string>{"Init", "SetDtr(0)"}), t.serial.calls);

  // Flipped after construction, because the opener reads the flag on each call. The refused
  // request for port 3 still lands in `opened_ports`.
  t.serial_port_configured = false;
  const OpenedPort missing = t.platform.open_serial_port(3);
  EXPECT_EQ(nullptr, missing.port);
  EXPECT_EQ("TIVA_COM4 is not set", missing.problem);
  EXPECT_EQ((std::vector<int>{0, 3}), t.opened_ports);
}

TEST(TestPlatformTest, FilesFollowTheFakeEnvironment) {
  TestPlatform t;
  TempDir dir;
  dir.Write("RA/CONFIG.RA", "cfg");
  t.environment.Set("TIVA_DRIVE_C", dir.path());
  // The DOS path differs in case from RA/CONFIG.RA on disk and must still find it.
  const IoValue<FileHandle> file = t.files.Open("C:\\ra\\Config.RA", 0x20);
  ASSERT_TRUE(file.ok()) << file.error;
  std::uint8_t bytes[8] = {};
  EXPECT_EQ(3u, t.files.Read(file.value, bytes).value);
  EXPECT_TRUE(t.files.Close(file.value).ok());
}

TEST(FakeSerialPortTest, StatusFollowsTheSwitches) {
  FakeSerialPort port;
  port.init_result = 0;
  EXPECT_EQ(0, port.Init());
  EXPECT_FALSE(port.open);
  port.carrier = false;
  port.transmit_empty = false;
  EXPECT_EQ(0, port.Status());
  EXPECT_EQ(0, port.Receive());
  port.SetBreak(true);
  port.PurgeOutput();
  port.Deinit();
  EXPECT_EQ((std::vector<std::string>{"Init", "SetBreak(1)", "PurgeOutput", "Deinit"}), port.calls);
}

TEST(TempDirTest, RemovesEverythingAtTheEnd) {
  std::string path;
  {
    TempDir dir;
    // Copied out, since the directory object is gone when the path is checked.
    path = dir.path();
    dir.Write("a/b/c.txt", "abc");
    EXPECT_EQ("abc", dir.Read("a/b/c.txt"));
    EXPECT_EQ("", dir.Read("missing"));
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace
}  // namespace tiva
