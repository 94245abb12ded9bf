/*
 * Sets the default locale to Chinese, which stays set even when the translation file cannot be
 * loaded.
 */
#include "ui/common/qt_chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qm {

bool loadQtChineseTexts(QCoreApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  // Installing does not take ownership; the translator lives on as a child of the application.
  return QCoreApplication::installTranslator(translator);
}

}  // namespace qm
