// Build tool: writes the window's emblem as icon files from the drawing the window itself
// uses: PNG files for the desktop entry, one per size, or one Windows icon (.ico) holding
// every size, for the resources of the Windows programs.
// usage: velthorn_emblem_png DIRECTORY SIZE...   (writes DIRECTORY/SIZExSIZE/apps/velthorn.png)
//        velthorn_emblem_png --ico FILE SIZE...
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/qt/qt_emblem.h"

namespace {

QByteArray PngOf(int size) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  velthorn::EmblemImage(size).save(&buffer, "PNG");
  return png;
}

void AppendLittleEndian(QByteArray& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An icon file of PNG images, as Windows reads them since Vista: the header, one directory
// entry per image, then the images.
QByteArray IconFile(const std::vector<int>& sizes) {
  QByteArray file;
  AppendLittleEndian(file, 0, 2);  // reserved
  AppendLittleEndian(file, 1, 2);  // an icon
  AppendLittleEndian(file, static_cast<unsigned>(sizes.size()), 2);
  std::vector<QByteArray> images;
  for (int size : sizes) images.push_back(PngOf(size));
  unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const unsigned side = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 stands for 256
    AppendLittleEndian(file, side, 1);
    AppendLittleEndian(file, side, 1);
    AppendLittleEndian(file, 0, 1);   // no palette
    AppendLittleEndian(file, 0, 1);   // reserved
    AppendLittleEndian(file, 1, 2);   // colour planes
    AppendLittleEndian(file, 32, 2);  // bits per pixel
    AppendLittleEndian(file, static_cast<unsigned>(images[i].size()), 4);
    AppendLittleEndian(file, offset, 4);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const QByteArray& image : images) file.append(image);
  return file;
}

bool Sizes(int argc, char** argv, int first, std::vector<int>& sizes) {
  for (int i = first; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 256) {
      std::fprintf(stderr, "velthorn_emblem_png: not a size from 1 to 256: %s\n", argv[i]);
      return false;
    }
    sizes.push_back(size);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velthorn_emblem_png DIRECTORY SIZE... | --ico FILE SIZE...\n");
    return 2;
  }
  std::vector<int> sizes;
  if (QString::fromLocal8Bit(argv[1]) == QStringLiteral("--ico")) {
    if (argc < 4 || !Sizes(argc, argv, 3, sizes)) return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    const QByteArray icon = IconFile(sizes);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(icon) != icon.size()) {
      std::fprintf(stderr, "velthorn_emblem_png: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (!Sizes(argc, argv, 2, sizes)) return 2;
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : sizes) {
    const QString directory = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = directory + QStringLiteral("/velthorn.png");
    if (!QDir().mkpath(directory) || !velthorn::EmblemImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "velthorn_emblem_png: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
