// Qt's own standard texts (a message box's 确定, 取消, 是, 否 ...) in Chinese, from Qt's
// translation of them, so that nothing in the window reads English.
#pragma once

#include <QTranslator>

namespace velthorn {

// Installs the translation into the running application for the lifetime of this object.
class ChineseStandardTexts {
 public:
  ChineseStandardTexts();
  ~ChineseStandardTexts();
  ChineseStandardTexts(const ChineseStandardTexts&) = delete;
  ChineseStandardTexts& operator=(const ChineseStandardTexts&) = delete;

  // False when Qt's translation is not installed on this machine: the texts stay English.
  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace velthorn
