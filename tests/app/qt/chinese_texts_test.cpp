#include "app/qt/chinese_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace tolvani {
namespace {

// Qt's own texts read in Chinese, as the rest of the window does: the boxes' "OK" and the
// edit boxes' right-click menu.
TEST(ChineseQtTexts, TheOkButtonAndTheEditMenuReadInChinese) {
    QTranslator* translator = use_chinese_qt_texts();
    ASSERT_NE(translator, nullptr) << "Qt's translations are not installed (./test.sh installs them)";

    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().first()->text().startsWith(QString::fromUtf8("撤消")))
        << menu->actions().first()->text().toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);

    // The other tests of this program keep Qt's own texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace tolvani
