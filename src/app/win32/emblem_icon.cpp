// The window's 16 x 16 emblem: a red disc, lighter towards its upper left, with soft edges
// through the icon's alpha channel.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/win32/win32_main_window.h"

namespace velthorn {

namespace {

constexpr int kSize = 16;

std::uint32_t EmblemPixel(int x, int y) {
  const double centre = (kSize - 1) / 2.0;
  const double distance = std::hypot(x - centre, y - centre);
  const double coverage = std::clamp(7.0 + 0.5 - distance, 0.0, 1.0);
  if (coverage <= 0.0) return 0;
  // Light falls from the upper left: 255/110/110 at the highlight down to 200/0/0 at the rim.
  const double shade = std::clamp(std::hypot(x - 6.0, y - 5.0) / 9.0, 0.0, 1.0);
  double red = 255 - 55 * shade, green = 110 * (1 - shade), blue = 110 * (1 - shade);
  if (distance > 6.5) red = 128, green = 0, blue = 0;  // the dark rim
  const auto alpha = static_cast<std::uint32_t>(coverage * 255 + 0.5);
  return alpha << 24 | static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
         static_cast<std::uint32_t>(blue);
}

}  // namespace

HICON CreateEmblemIcon() {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = kSize;
  header.bV5Height = -kSize;  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) pixels[y * kSize + x] = EmblemPixel(x, y);
  }
  // The icon's shape comes from the alpha channel; the monochrome mask only has to exist.
  const std::uint8_t clearMask[kSize * 2] = {};
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, clearMask);

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

}  // namespace velthorn
