/*
 * Checks that installQtTranslations loads Qt's Chinese translations into the application. The
 * standard dialog buttons must then read 确定 and 取消, and the file dialog's labels must no longer
 * carry Qt's English captions.
 */
#include "platform/ui/qt/translations.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace vd::ui::test {
namespace {

using QtTranslations = QtFixture;

// Qt's own dialogs speak the program's language: the buttons and the file dialog.
TEST_F(QtTranslations, TheStandardButtonsAndTheFileDialogReadInChinese) {
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance())) << "Qt's Chinese translations are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QFileDialog dialog;
    // Turning off the native dialog builds Qt's widget dialog, whose QLabel children can be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList captions;
    for (QLabel* label : dialog.findChildren<QLabel*>()) captions << label->text();
    for (const char* english : {"Look in:", "File &name:", "Files of type:"})
        EXPECT_FALSE(captions.contains(QString::fromLatin1(english)))
            << english << " in " << captions.join('|').toStdString();
    // Without this, an empty list of labels would pass the checks above vacuously.
    EXPECT_FALSE(captions.isEmpty());
}

}  // namespace
}  // namespace vd::ui::test
