// The page object "DOMXML": one XML document per interface document load.
#ifndef DOMXML_H
#define DOMXML_H

#include <QObject>
#include <QVariant>

#include <memory>

class QDomDocument;
class QWebFrame;

class DOMXML : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DOMXML)
public:
    // Lives as a child of the frame it is published in.
    explicit DOMXML(QWebFrame *frame);
    ~DOMXML() override;

public slots:
    // Starts a new empty document (freeing the previous one) and answers the
    // page's view of this object.
    QVariant create();
    // Reads "mydocument.xml" from the working folder into the document; `path`
    // is not used. False without a document, an unreadable file or bad XML.
    bool load(const QString &path);

private:
    QWebFrame *m_frame;
    std::unique_ptr<QDomDocument> m_document;
};

#endif // DOMXML_H
