// Mode 13h as one picture over the cells: sent when the picture or its place changes, never
// again for the same frame, taken away on leaving the mode.
#include "hosts/terminal/kitty_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zentrova::hosts {
namespace {

TEST(KittyImage, Base64) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\x10", 3), "/wAQ"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.out) << c.in;
  }
}

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

TEST(KittyImage, SentOnlyWhenThePictureOrItsPlaceChanges) {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = true;
  frame->mode = 0x13;
  frame->width = 320;
  frame->height = 200;
  uint32_t noise = 1;
  for (uint8_t& pixel : frame->pixels) {
    noise = noise * 1664525u + 1013904223u;
    pixel = static_cast<uint8_t>(noise >> 24);
  }
  for (size_t i = 0; i < frame->dac.size(); ++i) frame->dac[i] = static_cast<uint8_t>(i & 63);
  KittyImage image;
  const CellRect place{8, 0, 64, 24};
  std::string out;
  image.Show(*frame, place, out);
  // The cursor to the top left, then the picture in pieces of at most 4096 bytes, the first
  // with the size in cells; the last says it is the last.
  ASSERT_EQ(out.rfind("\x1b[1;9H\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=64,r=24,", 0), 0u)
      << out.substr(0, 60);
  EXPECT_EQ(Count(out, "m=0;"), 1u);
  EXPECT_EQ(Count(out, "\x1b_G"), Count(out, "\x1b\\"));
  EXPECT_GT(Count(out, "m=1;"), 0u);  // a noisy picture needs several pieces
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    EXPECT_LE(out.find("\x1b\\", at) - out.find(';', at) - 1, 4096u);
  }

  std::string again;
  image.Show(*frame, place, again);
  EXPECT_EQ(again, "");
  frame->pixels[12345] ^= 1;
  image.Show(*frame, place, again);
  EXPECT_NE(again, "");
  again.clear();
  frame->dac[5] ^= 1;
  image.Show(*frame, place, again);
  EXPECT_NE(again, "");
  again.clear();
  image.Show(*frame, {0, 0, 80, 30}, again);
  EXPECT_NE(again.find("c=80,r=30,"), std::string::npos);
  again.clear();
  image.Forget();
  image.Show(*frame, {0, 0, 80, 30}, again);
  EXPECT_NE(again, "");

  std::string removed;
  image.Remove(removed);
  EXPECT_EQ(removed, "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  removed.clear();
  image.Remove(removed);
  EXPECT_EQ(removed, "");
}

}  // namespace
}  // namespace zentrova::hosts
