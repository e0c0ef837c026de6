// Order numbers: packing, check and the readable reference.
#include "launcher/rezuvozadiz.h"

#include "launcher_helpers.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    QDate date;
    int number, algorithmId, authorId;
    const char *pcode;
    const char *text;        // the number's decimal text
    const char *reference;   // what decoding renders
};

std::ostream &operator<<(std::ostream &os, const OrderCase &c)
{
    return os << c.date.toString("yyyyMMdd").toStdString() << "_code[" << c.pcode << "]_number" << c.number;
}

class OrderNumbers : public ::testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(OrderNumbers, EncodeAndDecode)
{
    const OrderCase &c = GetParam();
    const qint64 id = REzuvoZadiz::encodeOrderNumber(c.date, c.number, c.algorithmId, c.authorId,
                                                     QString::fromUtf8(c.pcode));
    EXPECT_EQ(QString::number(id), c.text);
    EXPECT_EQ(REzuvoZadiz::decodeOrderNumber(QString(c.text).toLongLong()), c.reference);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, OrderNumbers,
    ::testing::Values(
        // The two reference examples; 2021 sets bit 63, so its text is negative.
        OrderCase{QDate(2014, 3, 7), 1234, 1, 5, "ABC", "2538945008468231378", "20140307-ABC37-400-001234"},
        OrderCase{QDate(2021, 1, 2), 98765, 2, 3, "KLM", "-7992407905141685811", "20210102-KLM67-500-098765"},
        // Only the low 25 bits of the running number count; the field's maximum has 8 digits.
        OrderCase{QDate(2015, 12, 31), 33554432 + 7, 0, 0, "@_Z", "4394387370565173255", "20151231-@_Z0-400-000007"},
        OrderCase{QDate(2015, 12, 31), 33554431, 7, 31, "[\\]", "4395513095586316287", "20151231-[\\]255-733-554431"},
        // A short project code counts its missing letters as "@".
        OrderCase{QDate(2016, 6, 15), 1, 1, 1, "AB", "5078126375227883521", "20160615-AB@33-100-000001"},
        OrderCase{QDate(2016, 6, 15), 1, 1, 1, "", "5078126338720661505", "20160615-@@@33-100-000001"},
        // 2028 wraps to the year field of 2012.
        OrderCase{QDate(2028, 2, 29), 5, 0, 1, "XYZ", "209700809510748165", "20120229-XYZ1-100-000005"}));

TEST(OrderNumberText, DecodingOddTexts)
{
    // Not a number: everything zero.
    EXPECT_EQ(REzuvoZadiz::decodeOrderNumber(QString("abc").toLongLong()), "20120000-@@@0-000-000000");
    // Lower-case letters spill over and do not come back as entered.
    const qint64 lower = REzuvoZadiz::encodeOrderNumber(QDate(2014, 3, 7), 1, 0, 0, "abc");
    EXPECT_FALSE(REzuvoZadiz::decodeOrderNumber(lower).contains("abc"));
    // Every date of 2020 to 2027 is negative and decodes to itself.
    for (int year = 2020; year <= 2027; ++year) {
        const qint64 id = REzuvoZadiz::encodeOrderNumber(QDate(year, 11, 9), 42, 3, 4, "QRS");
        EXPECT_LT(id, 0) << year;
        EXPECT_TRUE(REzuvoZadiz::decodeOrderNumber(id).startsWith(QString::number(year) + "1109-QRS100-"))
            << year;
    }
}

TEST(OrderNumberText, Helpers)
{
    EXPECT_EQ(REzuvoZadiz::getLeadingZeroValue(0), "00");
    EXPECT_EQ(REzuvoZadiz::getLeadingZeroValue(9), "09");
    EXPECT_EQ(REzuvoZadiz::getLeadingZeroValue(10), "10");
    EXPECT_EQ(REzuvoZadiz::decodePartnerID((1 << 10) | (2 << 5) | 3), "ABC");
    EXPECT_EQ(REzuvoZadiz::decodePartnerID(0x7FFF), "___");
}
