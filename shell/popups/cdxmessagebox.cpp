/*
 * Builds a fixed 370 by 240 box from three absolutely placed panels inside the content widget, a
 * header with the title and close button, a body with the message, year and month choices and the
 * explanation, and a footer holding the buttons the JSON asks for, then fills them from the JSON.
 * Every button, the header's included, ends in btnClick, which records the button's object name
 * and closes the box; closeEvent then serialises that name and both current choices, stores and
 * emits them, and the box deletes itself.
 */
#include "cdxmessagebox.h"

#include "popupslog.h"
#include "qtjson.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CDXMessageBox::CDXMessageBox(const QString &json, QWidget *parent)
    : CDXFloatBox(parent)
{
    m_actionSrc = QString();

    // Replaces the base class's splash-screen flags: a normal frameless window, modal to its
    // parent's window, deleted after closing.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);

    setGeometry(100, 100, 370, 240);
    // With the base margin of 6 this is 370 - 12 = 358.
    m_contentWidth = width() - 2 * m_margin;
    m_headerHeight = 40;
    m_footerHeight = 50;

    // Centred on the default screen, in Qt's inclusive right and bottom coordinates.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        const QRect box = geometry();
        // On a 1920 by 1080 screen at the origin: x = 959 - 184 = 775 and y = 539 - 119 = 420.
        move((s.left() + s.right()) / 2 - (box.right() - box.left()) / 2,
             (s.top() + s.bottom()) / 2 - (box.bottom() - box.top()) / 2);
    }

    // The footer must come before the body: buildBody sets the size policy of the three buttons
    // buildFooter creates.
    buildHeader();
    buildFooter();
    buildBody();

    // Connected before initFromJSON, which deletes the buttons the JSON leaves out and with them
    // their connections.
    connect(m_btnOk, SIGNAL(clicked()), this, SLOT(btnClick()));
    connect(m_btnCancel, SIGNAL(clicked()), this, SLOT(btnClick()));
    connect(m_btnHelp, SIGNAL(clicked()), this, SLOT(btnClick()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(btnClick()));

    initFromJSON(json);
}

CDXMessageBox::~CDXMessageBox()
{
    // Buttons the JSON left out were deleted; the others belong to the footer.
}

void CDXMessageBox::buildHeader()
{
    m_header = new QWidget(m_contentWidget);
    m_header->setGeometry(0, 0, m_contentWidth, m_headerHeight);
    // No selector: the title and the close button inherit it.
    m_header->setStyleSheet(QStringLiteral("background: #c62690; color: white; font-size: 12px; font-weight: bold"));

    m_headerLayout = new QHBoxLayout(m_header);
    m_title = new QLabel;
    m_headerLayout->addWidget(m_title);
    m_headerLayout->addStretch();
    m_btnClose = new QPushButton;
    m_btnClose->setFlat(true);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setText(QStringLiteral("x"));
    m_btnClose->setMaximumWidth(20);
    m_headerLayout->addWidget(m_btnClose);
}

void CDXMessageBox::buildFooter()
{
    m_footer = new QWidget(m_contentWidget);
    m_footer->setGeometry(0, height() - m_margin - m_footerHeight, m_contentWidth, m_footerHeight);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setStyleSheet(QStringLiteral("QWidget#footer { background: #c62690; }"));

    // Created without a parent; only the buttons setButton adds to the footer layout get one, the
    // rest are deleted in initFromJSON.
    m_btnOk = new QPushButton;
    m_btnCancel = new QPushButton;
    m_btnHelp = new QPushButton;
    m_footerLayout = new QHBoxLayout(m_footer);
}

void CDXMessageBox::buildBody()
{
    m_months = new QComboBox;
    m_years = new QComboBox;
    m_yearKeys.clear();
    m_monthKeys.clear();

    // The object-name selector keeps this background from cascading to the child widgets.
    setObjectName(QStringLiteral("mywidget"));
    setStyleSheet(QStringLiteral("QWidget#mywidget { background: #f7f7f7; }"));

    for (QWidget *w : {static_cast<QWidget *>(m_years), static_cast<QWidget *>(m_months),
                       static_cast<QWidget *>(m_btnOk), static_cast<QWidget *>(m_btnCancel),
                       static_cast<QWidget *>(m_btnHelp)})
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // 240 - 40 - 50 = 150 pixels tall, placed directly under the header.
    m_bodyHeight = height() - m_headerHeight - m_footerHeight;
    m_body = new QWidget(m_contentWidget);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setStyleSheet(QStringLiteral("QWidget#body { background: #ffffff; }"));
    m_body->setGeometry(0, m_headerHeight, m_contentWidth, m_bodyHeight);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setAlignment(Qt::AlignHCenter);

    auto *messageRow = new QHBoxLayout;
    m_message = new QLabel(m_body);
    messageRow->addWidget(m_message);
    messageRow->setAlignment(Qt::AlignCenter);

    auto *explanationRow = new QHBoxLayout;
    m_explanation = new QLabel(m_body);
    m_explanation->setObjectName(QStringLiteral("lbexplain"));
    m_explanation->setStyleSheet(QStringLiteral("QLabel#lbexplain { font-weight: bold; }"));
    explanationRow->addWidget(m_explanation);
    explanationRow->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);

    auto *choiceRow = new QHBoxLayout;
    choiceRow->setAlignment(Qt::AlignCenter);
    choiceRow->addWidget(m_years);
    choiceRow->addWidget(m_months);

    bodyLayout->addLayout(messageRow);
    bodyLayout->addLayout(choiceRow);
    bodyLayout->addLayout(explanationRow);
}

void CDXMessageBox::initFromJSON(const QString &json)
{
    bool ok = true;
    // A failure is only logged; a parsed value that is not a map gives an empty map, leaving every
    // button deleted and the texts empty.
    const QVariantMap map = QtJson::parse(json, ok).toMap();
    if (!ok)
        qCDebug(lcPopups) << "ERROR: can't read json";

    struct Slot
    {
        const char *key;
        QPushButton **button;
    };
    // Each slot pairs a JSON key with the member holding its button, so a missing button is
    // deleted and its member nulled in one place.
    for (const Slot &slot : {Slot{"btnOk", &m_btnOk}, Slot{"btnCancel", &m_btnCancel}, Slot{"btnHelp", &m_btnHelp}}) {
        if (!setButton(map, QString::fromLatin1(slot.key), *slot.button)) {
            delete *slot.button;
            *slot.button = nullptr;
        }
    }

    m_title->setText(map.value(QStringLiteral("windowTitle")).toString());
    m_message->setText(map.value(QStringLiteral("message")).toString());
    m_explanation->setText(map.value(QStringLiteral("explanation")).toString());

    const QVariantList years = map.value(QStringLiteral("years")).toList();
    if (!years.isEmpty())
        fillComboBox(years, m_years, m_yearKeys);
    const QVariantList months = map.value(QStringLiteral("months")).toList();
    if (!months.isEmpty())
        fillComboBox(months, m_months, m_monthKeys);
}

bool CDXMessageBox::setButton(const QVariantMap &map, const QString &key, QPushButton *button)
{
    const QVariantMap description = map.value(key).toMap();
    // A missing key, a non-object value or an empty object all give an empty description.
    if (description.isEmpty() || !button)
        return false;
    button->setText(description.value(QStringLiteral("caption")).toString());
    // The key becomes the object name, which btnClick reports as actionSrc.
    button->setObjectName(key);
    m_footerLayout->addWidget(button);
    return true;
}

void CDXMessageBox::fillComboBox(const QVariantList &entries, QComboBox *comboBox, QStringList &keys)
{
    QStringList texts;
    // Entries checked 0, 1 and "1" leave checked at 2, the last of them.
    int checked = -1;
    for (const QVariant &v : entries) {
        const QVariantMap entry = v.toMap();
        texts << entry.value(QStringLiteral("value")).toString();
        keys << entry.value(QStringLiteral("key")).toString();
        // true, 1 and "1" select the entry; the last such entry wins.
        if (entry.value(QStringLiteral("checked")).toInt() == 1)
            checked = texts.size() - 1;
    }
    comboBox->addItems(texts);
    if (checked >= 0)
        comboBox->setCurrentIndex(comboBox->count() - texts.size() + checked);
}

void CDXMessageBox::btnClick()
{
    // sender() is null on a direct call, which leaves actionSrc as it was; the header's x button
    // records "btnClose".
    if (QObject *button = sender())
        m_actionSrc = button->objectName();
    close();
}

void CDXMessageBox::closeEvent(QCloseEvent *event)
{
    // A close that no button started reports an empty actionSrc.
    const QString result = saveToJson();
    setOutMessage(result);
    emit signalClose(result);
    event->accept();
}

QString CDXMessageBox::saveToJson() const
{
    // A combo box without entries has index -1: its key is written as "".
    QVariantMap year;
    year[QStringLiteral("key")] = m_yearKeys.value(m_years->currentIndex());
    year[QStringLiteral("value")] = m_years->currentText();
    QVariantMap month;
    month[QStringLiteral("key")] = m_monthKeys.value(m_months->currentIndex());
    month[QStringLiteral("value")] = m_months->currentText();

    QVariantMap result;
    result[QStringLiteral("year")] = year;
    result[QStringLiteral("month")] = month;
    result[QStringLiteral("actionSrc")] = m_actionSrc;
    return QString::fromUtf8(QtJson::serialize(result));
}
