// Build tool: writes the window's emblem as PNG icon files for the desktop entry, one per
// size, from the drawing the window itself uses.
// usage: velthorn_emblem_png DIRECTORY SIZE... (writes DIRECTORY/SIZExSIZE/apps/velthorn.png)
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "app/qt/qt_emblem.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velthorn_emblem_png DIRECTORY SIZE...\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "velthorn_emblem_png: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString directory = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = directory + QStringLiteral("/velthorn.png");
    if (!QDir().mkpath(directory) || !velthorn::EmblemImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "velthorn_emblem_png: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
