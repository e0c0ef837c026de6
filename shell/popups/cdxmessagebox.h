// The scriptable message box: described by a JSON text (title, message,
// explanation, up to three buttons, year and month choices), it answers, when
// it closes, with a JSON text naming the button and the chosen year and month:
//   { "actionSrc" : "btnOk", "month" : { "key" : "3", "value" : "March" },
//     "year" : { "key" : "2015", "value" : "2015" } }
// Made hidden by the script global "CDXMessageBox"; shown by the script;
// deletes itself once closed. GUI thread only.
#ifndef CDXMESSAGEBOX_H
#define CDXMESSAGEBOX_H

#include "cdxfloatbox.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class CDXMessageBox : public CDXFloatBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CDXMessageBox)
    Q_PROPERTY(QString outMessage READ outMessage WRITE setOutMessage)
public:
    CDXMessageBox(const QString &json, QWidget *parent = nullptr);
    ~CDXMessageBox() override;

    QString outMessage() const { return m_outMessage; }
    void setOutMessage(const QString &message) { m_outMessage = message; }

    void initFromJSON(const QString &json);
    // Puts `button` into the footer when map[key] is a non-empty object.
    bool setButton(const QVariantMap &map, const QString &key, QPushButton *button);
    void fillComboBox(const QVariantList &entries, QComboBox *comboBox, QStringList &keys);
    QString saveToJson() const;

signals:
    // Once, on closing, with the result JSON.
    void signalClose(QString message);

public slots:
    // Records the sending button's object name as the action source and closes.
    void btnClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildHeader();
    void buildFooter();
    void buildBody();

    int m_contentWidth;
    int m_headerHeight;
    QWidget *m_header = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_btnClose = nullptr;
    int m_bodyHeight = 0;
    QWidget *m_body = nullptr;
    QLabel *m_message = nullptr;
    QComboBox *m_years = nullptr;
    QComboBox *m_months = nullptr;
    QLabel *m_explanation = nullptr;
    int m_footerHeight;
    QWidget *m_footer = nullptr;
    QHBoxLayout *m_footerLayout = nullptr;
    QPushButton *m_btnOk = nullptr;      // deleted when the JSON has no such button
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnHelp = nullptr;
    QStringList m_yearKeys;              // "key" of each year entry, in combo order
    QStringList m_monthKeys;
    QString m_actionSrc;                 // object name of the closing button
    QString m_outMessage;
};

#endif // CDXMESSAGEBOX_H
