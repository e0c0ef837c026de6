// The page's streaming XML reader, window object "parser": every slot
// forwards to one QXmlStreamReader and answers as it does.
#ifndef CVGWEBCONTROLPARSER_H
#define CVGWEBCONTROLPARSER_H

#include <QObject>
#include <QString>
#include <QXmlStreamReader>

class CVGWebControl;

// GUI thread. Bad XML raises nothing: the reader stops at the error and
// hasError, error, errorString and lineNumber describe it.
class CVGWebControlParser : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlParser)

public:
    explicit CVGWebControlParser(CVGWebControl *control, QObject *parent = nullptr);

public slots:
    // Clears the reader (data, position, error) and reads `value` from the start.
    void setSource(const QString &value);
    QString documentEncoding();
    QString documentVersion();
    bool atEnd();
    void readNext();
    bool readNextStartElement();
    bool isStartDocument();
    bool isEndDocument();
    bool isStartElement();
    bool isEndElement();
    bool isCDATA();
    bool isCharacters();
    bool isComment();
    bool isDTD();
    bool isEntityReference();
    bool isProcessingInstruction();
    bool isStandaloneDocument();
    bool isWhitespace();
    qint64 lineNumber();
    QString text();
    QString name();
    QString tokenString();
    QString readElementText();
    QString attribute(const QString &value);
    // "name=value\n" per attribute in document order, unquoted and unescaped.
    QString attributes();
    bool hasError();
    int error();
    QString errorString();

private:
    CVGWebControl *m_control;
    QXmlStreamReader m_reader;
};

#endif // CVGWEBCONTROLPARSER_H
