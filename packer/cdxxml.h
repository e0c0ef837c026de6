// The project walker: reads the saved project, has every photo of the project
// folder that a page uses re-encoded for its frame (CDXResizer), points the
// element's `src` at the new file and writes the project into the work folder
// as "book.folio", through the project-file transform.
//
// Built on the GUI thread; decode() runs on both threads, parse() and what it
// calls on the worker thread only. parse() has the photos encoded on all
// cores (CDXWorkQueue) and applies them in document order: names, files,
// progress values and the failure reported are those of a one-photo-at-a-time walk.
#ifndef CDXXML_H
#define CDXXML_H

#include "cdxresizer.h"

#include <QDomElement>
#include <QDomNode>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class CDXWorkQueue;
class CDXStorage;

class CDXXML : public QObject
{
    Q_OBJECT

public:
    enum Result {
        ParseOk,
        ParsePhotoFailed,  // failedName() / pagesDone() tell which
        ParseFatal,        // errorText() tells why; no archive may be made
        ParseCancelled,    // the thread was asked to stop
    };

    explicit CDXXML(CDXStorage *storage, QObject *parent = nullptr);

    // The project text: plain, or transformed back; empty when unreadable
    // (`ok`, when given, tells which).
    static QString decode(const QString &fileName, bool *ok = nullptr);

    Result parse();
    bool parsePage(const QDomNode &node);
    bool parseRegion(const QDomNode &node);
    bool parseImage(const QDomNode &node, bool mask);

    QString failedName() const { return m_failedName; }
    // Why that photo failed, when the system said so (it could not be
    // written); empty otherwise.
    QString failReason() const { return m_failReason; }
    int pagesDone() const { return m_pagesDone; }
    QString errorText() const { return m_errorText; }

    // The editor writes neither a document type declaration nor trees this
    // deep; a project with either is refused before the DOM reader (which
    // recurses per level and expands entities) sees it.
    static const int kMaxDepth = 256;
    // False with the reason and its place when `text` has a DOCTYPE or
    // elements nested deeper than kMaxDepth; other faults are left to the DOM reader.
    static bool checkStructure(const QString &text, QString *why);

signals:
    // Photos processed so far (emitted on the worker thread).
    void currentValue(int);

private:
    // An element whose src names a photo of the project folder.
    struct Target {
        QDomElement element;
        bool mask = false;
        int page = 0;  // its page's position among the document element's children, from 0
        int dpi = 0;
    };

    bool visitChildren(const QDomNode &node, bool region);
    bool recordUse(QDomElement element, bool mask);
    Result processTargets();
    bool processImage(const Target &target, CDXWorkQueue *queue);
    bool copyCompanion(const QString &relative);
    bool failPhoto(const QString &why);

    QString m_projectPath;
    int m_dpi = 0;
    CDXStorage *m_storage;
    int m_processed = 0;
    QString m_failedName;
    int m_pagesDone = 0;
    QString m_errorText;
    QString m_failReason;

    bool m_collecting = false;  // first pass: only gathers the targets and every frame's need
    int m_page = 0;             // page being collected
    QVector<Target> m_targets;  // in document order
    bool m_cancelled = false;
    QHash<QString, QVector<CDXResizer::Use>> m_uses;  // by photo path, in document order
    QHash<QString, QString> m_written;                // photo path -> name in the work folder
    QSet<QString> m_takenNames;
};

#endif // CDXXML_H
