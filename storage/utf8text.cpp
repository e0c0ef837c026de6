#include "utf8text_p.h"

#include <QTextCodec>

namespace storagetext {

bool decodeUtf8(const QByteArray &bytes, QString *text)
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // A sequence cut off by the end is held back as remaining, not counted invalid.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *text = decoded;
    return true;
}

} // namespace storagetext
