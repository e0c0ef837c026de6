// The text parts of book XML that the project and preview readers apply alike
// to a page item or a preview node (both have the same text setters). Private
// to the document library.
#ifndef BOOKXMLTEXT_P_H
#define BOOKXMLTEXT_P_H

#include "bookxmlvalues_p.h"

#include <QString>

namespace bookxml {

// A gadget's PARAM "screen_text", "screen_text_size" or "screen_text_R", "_G",
// "_B" onto `t`; false, with nothing changed, for any other name.
template <class Target>
bool applyTextParam(Target *t, const QString &name, const QString &content)
{
    if (name == QLatin1String("screen_text")) {
        t->setSourceText(content);
        t->setFontText(defaultGadgetFont(), nullptr);
        t->setAlignText(Qt::AlignmentFlag(132));
    } else if (name == QLatin1String("screen_text_size")) {
        t->setFontSize(capFontSize(roundHalfUp(readInt(content) * kMmPerPoint)));
    } else if (isColourParam(name)) {
        t->setColorText(withComponent(t->text.color.rgb() & 0xFFFFFF, name, readInt(content)));
    } else {
        return false;
    }
    return true;
}

// A TEXT element's font (as the reader takes it), size in points, content,
// "align" and "color" onto `t`, in the readers' order; the vector flag is the
// caller's.
template <class Target>
void applyTextElement(Target *t, const QString &font, int points, const QString &content, const QString &align,
                      const QString &color)
{
    t->setFontText(font, nullptr);
    t->setFontSize(capFontSize(points));
    t->setSourceText(content);
    t->setAlignText(Qt::AlignmentFlag(alignOf(align)));
    t->setColorText(quint32(readHex(color)) & 0xFFFFFF);
}

} // namespace bookxml

#endif // BOOKXMLTEXT_P_H
