// The JSON message box: buttons and choices from the description, the result
// JSON by the way it closed, placement, and unreadable descriptions.
#include "popups_test_helpers.h"

#include "popups/cdxmessagebox.h"
#include "common/testtime.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The footer's buttons in layout order, by object name and caption.
QStringList footerButtons(CDXMessageBox &box)
{
    QStringList names;
    QWidget *footer = box.findChild<QWidget *>(QStringLiteral("footer"));
    // With no footer, or a footer without a layout, the list is empty, so a box without buttons
    // compares equal to {}.
    if (!footer || !footer->layout())
        return names;
    for (int i = 0; i < footer->layout()->count(); ++i) {
        // Layout items that hold no widget, such as stretches, give nullptr to qobject_cast and
        // are skipped.
        if (auto *button = qobject_cast<QPushButton *>(footer->layout()->itemAt(i)->widget()))
            names << button->objectName() + QLatin1Char('=') + button->text();
    }
    return names;
}

QPushButton *button(CDXMessageBox &box, const char *name)
{
    // Looks up a button by object name; nullptr when none has that name.
    return box.findChild<QPushButton *>(QString::fromLatin1(name));
}

void flushDeletes()
{
    // Delivers pending deferred deletions, so a box closed with WA_DeleteOnClose is actually
    // destroyed and a QPointer to it becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Both lists mark one entry checked, 2015 with true and March with the text "1". Keys are JSON
// numbers.
const char kChoices[] = R"({
  "windowTitle": "Calendar", "message": "Choose", "explanation": "Pick a month",
  "btnOk": {"caption": "OK"}, "btnCancel": {"caption": "Cancel"},
  "years": [{"key": 2014, "value": "2014"}, {"key": 2015, "value": "2015", "checked": true}],
  "months": [{"key": 1, "value": "January"}, {"key": 3, "value": "March", "checked": "1"},
             {"key": 4, "value": "April"}]
})";

} // namespace

TEST(CDXMessageBox, ButtonsFromTheDescription)
{
    struct Row
    {
        const char *what;
        const char *json;
        QStringList buttons;
    };
    // Buttons always appear in the order Ok, Cancel, Help, whatever their order in the JSON. An
    // empty object gives no button, but a non-empty one gives a button even without a caption. A
    // non-object gives none, and a numeric caption is shown as text.
    const Row rows[] = {
        {"Ok only", R"({"message": "Hi", "btnOk": {"caption": "OK"}})", {"btnOk=OK"}},
        {"all three in fixed order",
         R"({"btnHelp": {"caption": "?"}, "btnCancel": {"caption": "No"}, "btnOk": {"caption": "Yes"}})",
         {"btnOk=Yes", "btnCancel=No", "btnHelp=?"}},
        {"empty object gives no button", R"({"btnCancel": {}})", {}},
        {"object without caption gives an empty caption", R"({"btnCancel": {"x": 1}})", {"btnCancel="}},
        {"text instead of an object gives no button", R"({"btnOk": "OK"})", {}},
        {"number caption as text", R"({"btnOk": {"caption": 5}})", {"btnOk=5"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CDXMessageBox box(QString::fromUtf8(row.json));
        EXPECT_EQ(footerButtons(box), row.buttons);
        // Building the box does not show it.
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(CDXMessageBox, ChoicesAndTexts)
{
    CDXMessageBox box(QString::fromUtf8(kChoices));
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lbexplain"))->text(), QStringLiteral("Pick a month"));
    QStringList labels;
    for (QLabel *label : box.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Calendar")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Choose")));

    const QList<QComboBox *> combos = box.findChildren<QComboBox *>();
    ASSERT_EQ(combos.size(), 2);
    // Years come first in the choice row.
    QComboBox *years = combos.at(0)->count() == 2 ? combos.at(0) : combos.at(1);
    QComboBox *months = years == combos.at(0) ? combos.at(1) : combos.at(0);
    // The checked entries become current: 2015 through true, and March through the text "1".
    EXPECT_EQ(years->currentText(), QStringLiteral("2015"));
    EXPECT_EQ(months->currentText(), QStringLiteral("March"));
}

TEST(CDXMessageBox, CheckedEntries)
{
    struct Row
    {
        const char *what;
        const char *checked[3];  // the three entries' "checked" members, nullptr: absent
        int expected;
    };
    // True, the number 1 and the text "1" each select an entry; 2 and false do not. With several
    // checked the last one wins, and with none the index stays 0.
    const Row rows[] = {
        {"none: the first", {nullptr, nullptr, nullptr}, 0},
        {"true", {nullptr, "true", nullptr}, 1},
        {"number 1", {nullptr, nullptr, "1"}, 2},
        {"text 1", {nullptr, "\"1\"", nullptr}, 1},
        {"2 and false are not", {"2", "false", nullptr}, 0},
        {"the last of several", {"true", "1", "\"1\""}, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QString entries;
        for (int i = 0; i < 3; ++i) {
            // Builds entries with keys 0 to 2 and values m0 to m2, adding a "checked" member,
            // inserted raw as a JSON literal, only where the row gives one.
            entries += QStringLiteral("{\"key\": %1, \"value\": \"m%1\"%2},")
                           .arg(i)
                           .arg(row.checked[i] ? QStringLiteral(", \"checked\": ") + QString::fromLatin1(row.checked[i])
                                               : QString());
        }
        CDXMessageBox box(QStringLiteral("{\"months\": [%1]}").arg(entries));
        QComboBox *months = nullptr;
        // The months list is the only one built here with three entries, so it is picked out by
        // count.
        for (QComboBox *c : box.findChildren<QComboBox *>()) {
            if (c->count() == 3)
                months = c;
        }
        ASSERT_NE(months, nullptr);
        EXPECT_EQ(months->currentIndex(), row.expected);
    }
}

TEST(CDXMessageBox, ResultByTheWayItCloses)
{
    struct Row
    {
        const char *what;
        const char *json;
        const char *press;  // a button's object name; nullptr: close() from a script
        const char *result;
    };
    // actionSrc is the object name of the pressed button, and empty when the box is closed by
    // close(). Month and year report the current choices with their keys as text, so 3 becomes
    // "3", or empty strings when there are no choices. The comparison is on exact text, so spacing
    // and member order matter.
    const Row rows[] = {
        {"Ok with choices", kChoices, "btnOk",
         R"({ "actionSrc" : "btnOk", "month" : { "key" : "3", "value" : "March" }, "year" : { "key" : "2015", "value" : "2015" } })"},
        {"Cancel", kChoices, "btnCancel",
         R"({ "actionSrc" : "btnCancel", "month" : { "key" : "3", "value" : "March" }, "year" : { "key" : "2015", "value" : "2015" } })"},
        {"close button, no choices", R"({"btnOk": {"caption": "OK"}})", "btnClose",
         R"({ "actionSrc" : "btnClose", "month" : { "key" : "", "value" : "" }, "year" : { "key" : "", "value" : "" } })"},
        {"close() from a script", R"({"btnOk": {"caption": "OK"}})", nullptr,
         R"({ "actionSrc" : "", "month" : { "key" : "", "value" : "" }, "year" : { "key" : "", "value" : "" } })"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The box is created on the heap and watched by a QPointer, because it deletes itself once
        // closed.
        QPointer<CDXMessageBox> box = new CDXMessageBox(QString::fromUtf8(row.json));
        QSignalSpy closed(box.data(), SIGNAL(signalClose(QString)));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data(), scaledMs(5000)));
        if (row.press) {
            QPushButton *b = button(*box, row.press);
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            box->close();
        }
        // Exactly one close signal, whichever way the box was closed.
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.at(0).at(0).toString().toStdString(), std::string(row.result));
        ASSERT_FALSE(box.isNull());
        // The same result text stays readable through the outMessage property until the deferred
        // deletion runs.
        EXPECT_EQ(box->property("outMessage").toString(), QString::fromUtf8(row.result));
        flushDeletes();
        EXPECT_TRUE(box.isNull()) << "a closed box deletes itself";
    }
}

TEST(CDXMessageBox, UnreadableDescription)
{
    LogCapture log;
    // The description breaks off inside a string, so parsing fails. The box is still built, with
    // no buttons, empty labels and empty lists.
    CDXMessageBox box(QStringLiteral("{\"message\": \"cut"));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: can't read json")));
    EXPECT_TRUE(footerButtons(box).isEmpty());
    for (QLabel *label : box.findChildren<QLabel *>())
        EXPECT_TRUE(label->text().isEmpty());
    for (QComboBox *combo : box.findChildren<QComboBox *>())
        EXPECT_EQ(combo->count(), 0);
}

TEST(CDXMessageBox, FramelessCentredOnThePrimaryScreen)
{
    CDXMessageBox box(QStringLiteral("{}"));
    EXPECT_EQ(box.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(box.testAttribute(Qt::WA_DeleteOnClose));
    // Window modality blocks input to the box's parent window hierarchy while it is open.
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    // Integer halves of Qt's inclusive coordinates: 1280 x 1024 gives (455, 392).
    EXPECT_EQ(box.geometry(), QRect((s.left() + s.right()) / 2 - 369 / 2, (s.top() + s.bottom()) / 2 - 239 / 2, 370, 240));
    box.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST(CDXMessageBox, Screenshot)
{
    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background: #6d7b8d;"));
    // A full-screen grey backdrop behind the box, for the screenshot.
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    auto *box = new CDXMessageBox(QStringLiteral(R"({
      "windowTitle": "Заказ", "message": "Сохранить изменения в проекте?",
      "explanation": "Несохранённые страницы будут потеряны.",
      "btnOk": {"caption": "Да"}, "btnCancel": {"caption": "Нет"}, "btnHelp": {"caption": "Справка"},
      "years": [{"key": 2015, "value": "2015", "checked": 1}],
      "months": [{"key": 3, "value": "Март", "checked": 1}]})"));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, scaledMs(5000)));
    QTest::qWait(50);
    saveScreenshot(QStringLiteral("messagebox"));
    // Closing and then flushing the deferred deletion destroys the self-deleting box before the
    // backdrop goes out of scope.
    box->close();
    flushDeletes();
}
