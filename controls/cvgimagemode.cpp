/*
 * Turns a CVGImageMode into its enumerator's name as text; imdUndefined and any value outside the
 * switch give "imdUndefined".
 */
#include "cvgimagemode.h"

QString imageModeToStr(CVGImageMode mode)
{
    switch (mode) {
    case imdImage:
        return QStringLiteral("imdImage");
    case imdMask:
        return QStringLiteral("imdMask");
    case imdClipart:
        return QStringLiteral("imdClipart");
    case imdBackground:
        return QStringLiteral("imdBackground");
    case imdGadget:
        return QStringLiteral("imdGadget");
    case imdLayout:
        return QStringLiteral("imdLayout");
    default:
        return QStringLiteral("imdUndefined");
    }
}
