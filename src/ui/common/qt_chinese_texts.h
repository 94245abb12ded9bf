#pragma once
// Qt's own Chinese texts for its buttons and dialogs.
class QCoreApplication;

namespace qm {

// Makes message boxes and dialogs say 确定, 取消, 是, 否 whatever the machine's locale. False when
// the translations are not installed (the buttons then stay in English).
bool loadQtChineseTexts(QCoreApplication& app);

}  // namespace qm
