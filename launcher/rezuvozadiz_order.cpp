// Order-number slots. Layout of the 64-bit number, from bit 0: running number
// (25 bits), third, second and first letter of the project code (5 bits each,
// code minus 64), author (5), algorithm (3), check (3), day (5), month (4),
// year minus 2012 modulo 16 (4).
#include "rezuvozadiz.h"

#include <QDebug>

namespace {

const int kNumberBits = 25;
const quint64 kNumberMask = (quint64(1) << kNumberBits) - 1;

// A character of the project code as an 8-bit signed code; a missing one counts
// as "@" (field value 0), one outside Latin-1 as 0.
int codeChar(const QString &pcode, int i)
{
    if (i >= pcode.size())
        return '@';
    return static_cast<signed char>(pcode.at(i).toLatin1());
}

} // namespace

qint64 REzuvoZadiz::encodeOrderNumber(const QDate &date, int number, int algorithmId, int authorId,
                                      const QString &pcode, bool trace)
{
    const qint64 year = (date.year() - 2012) & 0xF;
    const qint64 author = (qint64(algorithmId) << 5) | authorId;
    const qint64 letters = qint64(codeChar(pcode, 0) - 64) * 1024 + (codeChar(pcode, 1) - 64) * 32
                           + (codeChar(pcode, 2) - 64);
    // Fields are not masked (out-of-range values spill into their neighbours);
    // unsigned arithmetic keeps that wrap-around well defined.
    const quint64 u = (quint64(year) << 60) + (quint64(date.month()) << 56) + (quint64(date.day()) << 51)
                      + (quint64(author) << 40) + (quint64(letters) << 25) + (quint64(number) & kNumberMask);
    const qint64 v = qint64(u);
    const quint32 w = quint32(u);

    // Arithmetic shifts of the signed value; the three wide terms are not cut to a byte.
    const qint64 sum = (v >> 56) + 3 * (v >> 40) + 4 * ((v >> 32) & 0xFF) + 8 * (v & 0xFF)
                       + 16 * ((v >> 51) & 0x1F) + 5 * qint64(w >> 24) + 6 * qint64(w >> 16) + 7 * qint64(w >> 8);
    const qint64 check = ((sum % 8) + 8) % 8;
    const qint64 result = qint64(u | (quint64(check) << 48));

    if (trace) {
        qDebug() << "y = " << date.year() << "m = " << date.month() << "d = " << date.day();
        qDebug() << "author = " << author << "id0 = " << letters;
        qDebug() << " tail == " << sum << check << " res == " << result;
    }
    return result;
}

QString REzuvoZadiz::decodePartnerID(int letters)
{
    QString out;
    out += QChar(64 + ((letters >> 10) & 0x1F));
    out += QChar(64 + ((letters >> 5) & 0x1F));
    out += QChar(64 + (letters & 0x1F));
    return out;
}

QString REzuvoZadiz::getLeadingZeroValue(int value)
{
    return value <= 9 ? QLatin1Char('0') + QString::number(value) : QString::number(value);
}

QString REzuvoZadiz::decodeOrderNumber(qint64 id)
{
    const quint64 u = quint64(id);
    const int number = int(u & kNumberMask);
    const int letters = int((u >> 25) & 0x7FFF);
    const int author = int((u >> 40) & 0xFF);
    const int check = int((u >> 48) & 0x7);
    const int day = int((u >> 51) & 0x1F);
    const int month = int((u >> 56) & 0xF);
    const int year = int(u >> 60) + 2012;

    const QString digits = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    return QString::number(year) + getLeadingZeroValue(month) + getLeadingZeroValue(day) + QLatin1Char('-')
           + decodePartnerID(letters) + QString::number(author) + QLatin1Char('-') + QString::number(check)
           + digits.left(2) + QLatin1Char('-') + digits.mid(2);
}

QString REzuvoZadiz::get_orderNumber(int number, int algorithmId, int authorId, const QString &pcode)
{
    return QString::number(encodeOrderNumber(QDate::currentDate(), number, algorithmId, authorId, pcode));
}

QString REzuvoZadiz::get_orderNumber_ext(const QString &currDate, int number, int algorithmId, int authorId,
                                         const QString &pcode)
{
    qDebug() << "currDate = " << currDate;
    const QDate date = QDate::fromString(currDate, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return QStringLiteral("ERR");
    return QString::number(encodeOrderNumber(date, number, algorithmId, authorId, pcode, true));
}

QString REzuvoZadiz::get_decodeOrderNumber(const QString &Id)
{
    const qint64 id = Id.toLongLong();   // not a number: 0
    qDebug() << "Id = " << Id << " res == " << id;
    return decodeOrderNumber(id);
}
