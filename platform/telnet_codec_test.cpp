#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_view_literals;

struct Decoded {
  std::string data;
  std::string reply;
};

Decoded Feed(TelnetCodec& codec, std::string_view bytes) {
  Decoded out;
  for (const char c : bytes) codec.Receive(static_cast<std::uint8_t>(c), out.data, out.reply);
  return out;
}

// Views, not strings: the table is then constant data, built before any test.
struct DecodeCase {
  std::string_view input;
  std::string_view data;
  std::string_view reply;
};

const DecodeCase kFreshCases[] = {
    {"abc", "abc", ""},
    {"\xff\xff", "\xff", ""},
    {"a\r\nb", "a\rb", ""},
    {"a\r\0b"sv, "a\rb", ""},
    {"\r\r\n", "\r\r", ""},
    {"\r", "\r", ""},
    {"\rx\n", "\rx\n", ""},
    {"\r\xff\xff\n", "\r\xff\n", ""},
    {"\xff\xf1x\xff\xf9y", "xy", ""},                  // NOP, go-ahead
    {"\xff\xfa\x18\x00VT100\xff\xf0z"sv, "z", ""},     // terminal type sent
    {"\xff\xfa\x18\xff\xff\xff\xf0q", "q", ""},        // IAC IAC inside
    {"\xff\xfa\x18\xff\xf1x", "x", ""},                // broken off by NOP
    {"\xff\xfb\x18", "", "\xff\xfe\x18"},              // WILL TTYPE: DONT
    {"\xff\xfd\x1f", "", "\xff\xfc\x1f"},              // DO NAWS: WONT
    {"\xff\xfd\x01", "", "\xff\xfb\x01"},              // DO ECHO: WILL
    {"\xff\xfb\x01", "", "\xff\xfe\x01"},              // WILL ECHO: DONT
    {"\xff\xfb\x00"sv, "", "\xff\xfd\x00"sv},          // WILL BINARY: DO
    {"\xff\xfe\x01\xff\xfc\x00"sv, "", ""},            // already off: silent
    {"\xff\xfb\x03\xff\xfb\x03", "", "\xff\xfd\x03"},  // answered once
    {"\xff\xfb\x03\xff\xfc\x03", "", "\xff\xfd\x03\xff\xfe\x03"},
    {"a\xff", "a", ""},  // command cut short
};

TEST(TelnetCodec, DecodesAndAnswersFromAFreshState) {
  for (const DecodeCase& c : kFreshCases) {
    TelnetCodec codec;
    const Decoded got = Feed(codec, c.input);
    EXPECT_EQ(VisibleBytes(c.data), VisibleBytes(got.data)) << VisibleBytes(c.input);
    EXPECT_EQ(VisibleBytes(c.reply), VisibleBytes(got.reply)) << VisibleBytes(c.input);
  }
}

TEST(TelnetCodec, StartOffersTheDoorsOptionsOnce) {
  TelnetCodec codec;
  std::string out;
  codec.Start(out);
  EXPECT_EQ(VisibleBytes("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x03"sv), VisibleBytes(out));
  out.clear();
  codec.Start(out);
  EXPECT_EQ("", VisibleBytes(out));
}

const DecodeCase kStartedCases[] = {
    // The client agreeing to what was asked is not answered again.
    {"\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x03"sv, "", ""},
    // Refusals of our offers are noted silently.
    {"\xff\xfe\x01\xff\xfc\x00"sv, "", ""},
    // Agreed, then switched off by the client: confirmed once.
    {"\xff\xfd\x01\xff\xfe\x01\xff\xfe\x01", "", "\xff\xfc\x01"},
    {"\xff\xfb\x03\xff\xfc\x03\xff\xfc\x03", "", "\xff\xfe\x03"},
};

TEST(TelnetCodec, AnswersOnlyChangesAfterStart) {
  for (const DecodeCase& c : kStartedCases) {
    TelnetCodec codec;
    std::string offers;
    codec.Start(offers);
    const Decoded got = Feed(codec, c.input);
    EXPECT_EQ(VisibleBytes(c.data), VisibleBytes(got.data)) << VisibleBytes(c.input);
    EXPECT_EQ(VisibleBytes(c.reply), VisibleBytes(got.reply)) << VisibleBytes(c.input);
  }
}

TEST(TelnetCodec, TracksAgreedOptions) {
  TelnetCodec codec;
  std::string offers;
  codec.Start(offers);
  Feed(codec, "\xff\xfd\x01\xff\xfe\x00\xff\xfb\x03"sv);
  EXPECT_TRUE(codec.LocalEnabled(telnet::kOptionEcho));
  EXPECT_FALSE(codec.LocalEnabled(telnet::kOptionBinary));
  EXPECT_TRUE(codec.RemoteEnabled(telnet::kOptionSuppressGoAhead));
  EXPECT_FALSE(codec.RemoteEnabled(telnet::kOptionBinary));  // still waiting
}

TEST(TelnetCodec, EndlessSubnegotiationGivesDataBackAfterItsBound) {
  TelnetCodec codec;
  const std::string input = "\xff\xfa" + std::string(kMaxSubnegotiation + 1, 'a') + "tail";
  EXPECT_EQ("tail", Feed(codec, input).data);
}

TEST(TelnetCodec, TwoSidesNegotiatingWithEachOtherFallQuiet) {
  // Two doors offering the same options to each other: each refusal and
  // agreement must end the exchange instead of bouncing for ever.
  TelnetCodec a;
  TelnetCodec b;
  std::string to_b;
  std::string to_a;
  a.Start(to_b);
  b.Start(to_a);
  int rounds = 0;
  while ((!to_a.empty() || !to_b.empty()) && rounds < 10) {
    const Decoded at_b = Feed(b, to_b);
    const Decoded at_a = Feed(a, to_a);
    EXPECT_EQ("", at_a.data + at_b.data);
    to_b = at_a.reply;
    to_a = at_b.reply;
    ++rounds;
  }
  EXPECT_LT(rounds, 10);
  EXPECT_TRUE(a.LocalEnabled(telnet::kOptionBinary));
  EXPECT_TRUE(a.RemoteEnabled(telnet::kOptionBinary));
  EXPECT_FALSE(a.LocalEnabled(telnet::kOptionEcho));  // b does not let a peer echo
}

struct EncodeCase {
  std::string_view input;
  bool binary;  // the client agreed to the door sending binary
  std::string_view output;
};

const EncodeCase kEncodeCases[] = {
    {"abc", false, "abc"},   {"\xff", false, "\xff\xff"},   {"\xff\xff", true, "\xff\xff\xff\xff"},
    {"\r\n", false, "\r\n"}, {"\rX", false, "\r\0X"sv},     {"\r\r\n", false, "\r\0\r\n"sv},
    {"\rX", true, "\rX"},    {"\x1b[2J", false, "\x1b[2J"},
};

TEST(TelnetCodec, EncodesDataForSending) {
  for (const EncodeCase& c : kEncodeCases) {
    TelnetCodec codec;
    if (c.binary) {
      std::string offers;
      codec.Start(offers);
      Feed(codec, "\xff\xfd\x00"sv);
    }
    std::string out;
    for (const char ch : c.input) codec.Encode(static_cast<std::uint8_t>(ch), out);
    EXPECT_EQ(VisibleBytes(c.output), VisibleBytes(out)) << VisibleBytes(c.input) << " binary " << c.binary;
  }
}

TEST(TelnetCodec, WhatItEncodesAsItIsNeedsNoEncoding) {
  for (const EncodeCase& c : kEncodeCases) {
    TelnetCodec codec;
    if (c.binary) {
      std::string offers;
      codec.Start(offers);
      Feed(codec, "\xff\xfd\x00"sv);
    }
    // Runs taken as they are, the rest encoded: the same bytes.
    std::string out;
    std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size());
    while (!rest.empty()) {
      const std::size_t plain = codec.EncodedAsTheyAre(rest);
      out.append(reinterpret_cast<const char*>(rest.data()), plain);
      if (plain == rest.size()) break;
      codec.Encode(rest[plain], out);
      rest = rest.subspan(plain + 1);
    }
    EXPECT_EQ(VisibleBytes(c.output), VisibleBytes(out)) << VisibleBytes(c.input) << " binary " << c.binary;
  }
}

}  // namespace
}  // namespace tiva
