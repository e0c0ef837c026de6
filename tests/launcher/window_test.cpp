// The launcher window: page objects, nested windows, keys and window slots.
#include "launcher_helpers.h"

#include "launcher/csignal.h"
#include "launcher/fdownload.h"
#include "launcher/rezuvozadiz.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Runs the launcher as its own program on window.htm, which records its findings; child.htm is
// installed as the page of the nested window.
TEST(LauncherWindow, DomxmlAndNestedWindowInProgram)
{
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    run.addPage("window.htm");
    run.addPage("child.htm", "child.htm");
    run.setParams({});
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    // With no command line given, the answer is the text "NULL", as WindowSlots also checks.
    EXPECT_EQ(f.value("cmdLine").toString(), "NULL");
    // The document is read from "mydocument.xml" in the working folder, whatever the path.
    EXPECT_FALSE(f.value("loadBeforeCreate").toBool(true));
    EXPECT_EQ(f.value("createAnswersObject").toString(), "function");
    EXPECT_TRUE(f.value("loadWellFormed").toBool(false));
    EXPECT_FALSE(f.value("loadMalformed").toBool(true));
    EXPECT_FALSE(f.value("loadMissing").toBool(true));

    // The nested window: its own page with query and fragment, a fixed size, its
    // own bridge; closing it returns 0 to the opener.
    EXPECT_EQ(f.value("dialog").toInt(-1), 0);
    EXPECT_EQ(f.value("afterDialog").toString(), "back");
    // The nested page writes its own findings, to child.json in the run folder.
    const QJsonObject child = run.findings("child.json");
    EXPECT_EQ(child.value("search").toString(), "?mode=fixed");
    EXPECT_EQ(child.value("hash").toString(), "#part");
    EXPECT_EQ(child.value("width").toInt(), 320);
    EXPECT_EQ(child.value("height").toInt(), 240);
    EXPECT_EQ(child.value("external").toString(), "object");
    // The root is the run folder with a trailing "/".
    EXPECT_EQ(child.value("root").toString(), run.dir() + "/");
}

// Runs launcher windows inside the test process itself.
class LauncherWindowInProcess : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A single CSignal is created on first set-up and never deleted, so every test in the
        // suite shares it, along with any downloads recorded earlier.
        if (!_signal)
            _signal = new CSignal;
    }

    // Runs `check` on the modal window that `open` brings up, then closes it.
    static void withModal(const std::function<void()> &open, const std::function<void(QWidget *)> &check)
    {
        // `open` blocks in the modal's own event loop until the modal closes. This timer fires
        // inside that loop, finds the active modal, runs `check` once, stops itself and closes the
        // modal, which lets `open` return. If no modal ever appears, `open` returns without it and
        // seen stays false.
        QTimer poll;
        bool seen = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                poll.stop();
                seen = true;
                check(modal);
                modal->close();
            }
        });
        poll.start(20);
        open();
        EXPECT_TRUE(seen);
    }
};

TEST_F(LauncherWindowInProcess, JKeyListsDownloadedPackagesInOrder)
{
    REzuvoZadiz window(nullptr, QString());
    window.show();
    EXPECT_EQ(window.windowTitle(), "REzuvoZadiz");

    struct Case { Qt::KeyboardModifiers modifiers; QStringList expected; };
    // The first pass sends J before any download is recorded and expects an empty list. The second
    // pass records two names first and expects them in call order.
    const Case cases[] = {{Qt::NoModifier, {}}, {Qt::ShiftModifier, {"first.zip", "undefined"}}};
    for (const Case &c : cases) {
        if (!c.expected.isEmpty()) {
            // The rows follow the order of the isDownloaded calls; the name given to startDownload
            // never appears.
            _signal->isDownloaded("first.zip");
            _signal->startDownload("ignored");
            _signal->isDownloaded("undefined");
        }
        QStringList rows;
        QString title;
        withModal(
            [&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_J, c.modifiers, "j");
                QApplication::sendEvent(&window, &key);
            },
            [&](QWidget *modal) {
                title = modal->windowTitle();
                QListWidget *list = modal->findChild<QListWidget *>("listWidget");
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->count(); ++i)
                    rows << list->item(i)->text();
            });
        EXPECT_EQ(title, QStringLiteral("Загружено"));
        EXPECT_EQ(rows, c.expected);
    }
    // After both passes the window reports the same two names in the same order.
    EXPECT_EQ(window.net_downloaded_url(), QStringList({"first.zip", "undefined"}));

    // Escape is not the dialog's: the window stays open.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the window itself does not close it.
    QApplication::sendEvent(&window, &escape);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LauncherWindowInProcess, WindowSlots)
{
    REzuvoZadiz window(nullptr, QString());
    // The caption becomes the window title.
    window.app_set_caption(QStringLiteral("Заказ"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заказ"));
    EXPECT_EQ(window.system_getCmdLine(), "NULL");
    // A new window is 1024 by 768 and, without a command line, answers "NULL".
    EXPECT_EQ(window.size(), QSize(1024, 768));

    // Cancelled selection dialogs answer "".
    QString file = "x", folder = "x", caption;
    // The selection dialog blocks as a modal. withModal closes it without a choice, which counts
    // as a cancel, so the slot answers "".
    withModal([&] { file = window.dialog_selectFile("*.zip"); },
              [&](QWidget *modal) { caption = modal->windowTitle(); });
    EXPECT_EQ(file, "");
    EXPECT_EQ(caption, QStringLiteral("Выберите файл"));
    withModal([&] { folder = window.dialog_selectFolder(); },
              [&](QWidget *modal) { caption = modal->windowTitle(); });
    EXPECT_EQ(folder, "");
    EXPECT_EQ(caption, QStringLiteral("Выберите директорию"));
}
