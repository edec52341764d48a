// Qt's translation file of its base module, from Qt's own translations folder.
#include "app/qt/qt_chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace velthorn {

ChineseStandardTexts::ChineseStandardTexts() {
  loaded_ = translator_.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&translator_);
}

ChineseStandardTexts::~ChineseStandardTexts() {
  if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace velthorn
