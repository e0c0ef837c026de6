// The global cursor position as the page view, the controls and the drag
// window read it: QCursor::pos(), unless a test has put the cursor somewhere
// (synthetic events under Xvfb do not move the real pointer). GUI thread.
#ifndef CURSORPOS_H
#define CURSORPOS_H

#include <QPoint>

// Screen pixels.
QPoint globalCursorPos();

// Tests only: every later globalCursorPos() answers `pos`; clearCursorPosForTest
// goes back to the real pointer.
void setCursorPosForTest(const QPoint &pos);
void clearCursorPosForTest();

#endif // CURSORPOS_H
