// The one undo history of a book: the item-property engines of its pages and
// its page-structure engine are members. A step recorded by any member ends
// the redo of every member, as on one undo stack, so that undo and redo walk
// a single line of steps whatever page or mode recorded them. Made on first
// use as a child of the book's scene and deleted with it; members that
// outlive it go on alone. GUI thread.
#ifndef CVGUNDOHISTORY_H
#define CVGUNDOHISTORY_H

#include <QList>
#include <QObject>
#include <QPointer>

class QGraphicsScene;

class CVGUndoHistory : public QObject
{
    Q_OBJECT

public:
    // An engine of the book. It leaves its history when destroyed.
    class Member
    {
    public:
        // Joins `history` (null: none), leaving any earlier one.
        void setHistory(CVGUndoHistory *history);
        virtual void clearRedo() = 0;

    protected:
        Member() = default;
        ~Member();
        Member(const Member &) = delete;
        Member &operator=(const Member &) = delete;
        // After the member recorded a new step.
        void stepRecorded();

    private:
        QPointer<CVGUndoHistory> m_history;
    };

    // The history of the scene's book, made when the scene has none; null
    // without a scene.
    static CVGUndoHistory *of(QGraphicsScene *scene);

    void add(Member *member);
    void remove(Member *member);
    // A member recorded a new step: every member's redo is dropped.
    void stepRecorded();

private:
    explicit CVGUndoHistory(QObject *parent);

    QList<Member *> m_members;
};

#endif // CVGUNDOHISTORY_H
