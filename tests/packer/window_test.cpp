// The progress window in this process: its form, the progress display, and
// closing it during a run.
#include "packer/cdxcontroller.h"
#include "packer/cdxsemiproduct.h"
#include "packer/cdxstorage.h"
#include "packer_helpers.h"
#include "common/testtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace packertest;

// Constructing the window alone prepares the run. It copies the project into the work folder and
// counts the total of the first stage, one per photo reference, here 3. The test then drives the
// progress slots by hand, without starting the worker.
TEST(PackerWindow, FormAndProgressAgainstTheTotal)
{
    QTemporaryDir dir;
    Page page;
    // Three photo references: the first stage's total.
    page.items = {photo("book:\\\\a.jpg", 10, 10), photo("book:\\\\b.jpg", 10, 10), photo("book:\\\\c.jpg", 10, 10)};
    // Not named "book.folio": the project folder is still the file's folder.
    ASSERT_TRUE(writeProject(dir.filePath("project.xml"), bookXml({page})));
    // The paths are set before the window is built, because construction already reads the
    // project.
    CDXStorage storage;
    storage.projectPath = dir.filePath("project.xml");
    storage.outputPath = dir.filePath("order.zip");
    {
        CDXSemiProduct window(&storage);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Подготовка макета ( v 2.0.1 )"));
        EXPECT_EQ(window.size(), QSize(430, 107));
        auto *label = window.findChild<QLabel *>("lbCurrentValue");
        auto *status = window.findChild<QLabel *>("lbStatus");
        auto *bar = window.findChild<QProgressBar *>("progressBar");
        ASSERT_TRUE(label && status && bar);
        // Before the first currentValue call the label reads "0 / 5", not the total of 3.
        EXPECT_EQ(label->text(), "0 / 5");
        EXPECT_EQ(status->text(), QStringLiteral("Подготавливаем файлы ..."));
        EXPECT_EQ(window.controller()->total(), 3);
        // Its copy is in the work folder.
        EXPECT_EQ(storage.folder("book:\\\\"), dir.path() + '/');
        // The copy is named book.folio.original even though the project file here is project.xml.
        EXPECT_TRUE(QFileInfo::exists(storage.tmpFolder + "/book.folio.original"));

        // Each row gives a value, the label it must produce and the bar percentage, which is the
        // value over the total of 3, rounded to the nearest whole number. For example, 2 of 3 is
        // 66.7, giving 67, and 1 of 3 is 33.3, giving 33.
        struct Case {
            int value;
            const char *text;
            int bar;
        } cases[] = {{2, "2 / 3", 67}, {1, "1 / 3", 33}, {3, "3 / 3", 100}, {0, "0 / 3", 0}};
        for (const Case &c : cases) {
            window.currentValue(c.value);
            EXPECT_EQ(label->text(), c.text);
            EXPECT_EQ(bar->value(), c.bar);
        }
        // "resize" and any other stage name both show the packing text.
        window.changeStatus("resize");
        EXPECT_EQ(status->text(), QStringLiteral("Упаковываем макет ..."));
        window.changeStatus("other");
        EXPECT_EQ(status->text(), QStringLiteral("Упаковываем макет ..."));
    }
    // The window is already destroyed here; the work folder is not removed by it, so the test
    // removes it.
    storage.removeTmpFolder();
    // Never started: no archive is published.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip")));
}

// Closing the window while the worker runs must stop the worker, end the event loop with 0 and set
// errorFlag to 1. It must publish no archive and remove the work folder on its own.
TEST(PackerWindow, ClosingDuringARunStopsTheWorkerAndExitsWithOne)
{
    QTemporaryDir dir;
    // Large enough that the walk is still running when the window closes.
    QVector<Page> pages(4000);
    for (Page &page : pages)
        page.items = {textRegion(QStringLiteral("a text long enough to take the parser some time"))};
    ASSERT_TRUE(writeProject(dir.filePath("book.folio"), bookXml(pages)));
    CDXStorage storage;
    storage.projectPath = dir.filePath("book.folio");
    storage.outputPath = dir.filePath("order.zip");

    // Without this, Qt would end the loop by itself when the last window closes. exec returning 0
    // then would not show that the window's own close handling ended the run.
    QApplication::setQuitOnLastWindowClosed(false);
    int code = -1;
    {
        CDXSemiProduct window(&storage);
        window.show();
        window.start();
        window.close();
        // If the window never ends the loop, the timer exits with 99, and the EXPECT_EQ below
        // fails instead of waiting forever.
        QTimer::singleShot(scaledMs(60000), [] { QCoreApplication::exit(99); });  // never hang the suite
        EXPECT_EQ(QApplication::exec(), 0);
        // errorFlag is read while the window still exists, since the block ends right after.
        code = window.errorFlag();
        EXPECT_FALSE(window.controller()->isRunning());
    }
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip")));
    // The test never calls removeTmpFolder here, so the close path itself must have deleted the
    // work folder.
    EXPECT_FALSE(QFileInfo::exists(storage.tmpFolder));
}
