/*
 * Two file-local globals hold a test cursor position; while the flag is set, it replaces
 * QCursor::pos().
 */
#include "cursorpos.h"

#include <QCursor>

namespace {

bool g_testSet = false;
QPoint g_testPos;

} // namespace

QPoint globalCursorPos()
{
    return g_testSet ? g_testPos : QCursor::pos();
}

void setCursorPosForTest(const QPoint &pos)
{
    g_testPos = pos;
    g_testSet = true;
}

void clearCursorPosForTest()
{
    g_testSet = false;
}
