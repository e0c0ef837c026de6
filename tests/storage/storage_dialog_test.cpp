// The modal file dialogs, called as the interface's scripts call them. A timer
// answers every dialog: it records where the dialog opened, then cancels it
// or picks the given names.
#include "storage_test_helpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using storagetest::ScriptedStorage;
using storagetest::str;
using storagetest::writeFile;

namespace {

class DialogAnswer
{
public:
    // An empty pick cancels the dialog; otherwise it is typed as the file
    // name ("\"a\" \"b\"" for several) and the dialog is accepted.
    explicit DialogAnswer(const QString &pick)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, pick]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog || opened) {
                // Anything else (a warning box, the dialog again) would hang the test.
                ++strays;
                if (auto *other = qobject_cast<QDialog *>(modal))
                    other->reject();
                else
                    modal->close();
                return;
            }
            ++opened;
            startFolder = dialog->directory().absolutePath();
            caption = dialog->windowTitle();
            if (pick.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pick);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start();
    }

    int opened = 0;
    int strays = 0;
    QString startFolder;
    QString caption;

private:
    QTimer m_timer;
};

} // namespace

TEST(StorageDialogs, CancelledAndAnswered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    writeFile(d + "/photos/a.jpg", "a");
    writeFile(d + "/photos/b.png", "b");
    ScriptedStorage s;
    ASSERT_TRUE(s.storage.addPathInEncoder(R"(book:\\)", d));
    s.eval("var B = 'book:' + '\\\\' + '\\\\';");

    struct Row
    {
        const char *call;
        QString pick;
        QString expected; // String() of the result; "%D" stands for the folder
    };
    const Row rows[] = {
        {"storage.fileDialogOpen(B + 'photos', 'Images (*.jpg *.png)', 'Open')", "", ""},
        {"storage.fileDialogOpen(B + 'photos', 'Images (*.jpg *.png)', 'Open')", "a.jpg", "%D/photos/a.jpg"},
        {"storage.fileDialogOpen(B + 'photos', '', 'Open', true)", "", ""},
        {"storage.fileDialogOpen(B, '', 'Open', true)", "photos", "%D/photos"},
        {"storage.filesDialogOpen(B + 'photos', 'Images (*.jpg *.png)', 'Open', false).length", "", "0"},
        {"storage.filesDialogOpen(B + 'photos', '', 'Open', true).join('|')", "\"a.jpg\" \"b.png\"",
         "%D/photos/a.jpg|%D/photos/b.png"},
    };
    for (const Row &row : rows) {
        DialogAnswer answer(row.pick);
        QString expected = row.expected;
        expected.replace("%D", d);
        EXPECT_EQ(str(s.eval(row.call).toString()), str(expected)) << row.call;
        EXPECT_EQ(answer.opened, 1) << row.call;
        EXPECT_EQ(answer.strays, 0) << row.call;
        EXPECT_EQ(str(answer.caption), "Open") << row.call;
        EXPECT_TRUE(answer.startFolder.startsWith(d)) << row.call << " opened in " << str(answer.startFolder);
    }
}
