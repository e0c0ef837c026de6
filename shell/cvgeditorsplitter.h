// The vertical splitter between the page view and the pool, with its
// painted handle.
#ifndef CVGEDITORSPLITTER_H
#define CVGEDITORSPLITTER_H

#include <QSplitter>
#include <QSplitterHandle>

class CVGEditorSplitter : public QSplitter
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGEditorSplitter)

public:
    CVGEditorSplitter(Qt::Orientation orientation, QWidget *parent);

protected:
    QSplitterHandle *createHandle() override;
};

// A dark bar with six faint dots in the middle of its last row.
class CVGEditorSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGEditorSplitterHandle)

public:
    CVGEditorSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // CVGEDITORSPLITTER_H
