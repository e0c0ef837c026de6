// Object property XML and the pool record, on a stand-in of the pool's photo item.
#include "doctest_helpers.h"

#include <document/cvgxmlobjectserializator.h>

#include <QObject>

#include <gtest/gtest.h>

// The pool photo item as the pool file and the thumbnail metadata see it.
// Internal linkage: test programs that link the pool have the real one.
namespace {

class CVGItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString src MEMBER src USER true)
    Q_PROPERTY(int srcWidth MEMBER srcWidth USER true)
    Q_PROPERTY(int srcHeight MEMBER srcHeight USER true)
    Q_PROPERTY(int srcChan MEMBER srcChan USER true)
    Q_PROPERTY(qint64 srcTime MEMBER srcTime USER true)
    Q_PROPERTY(QString note MEMBER note)

public:
    QString src;
    int srcWidth = 0;
    int srcHeight = 0;
    int srcChan = 0;
    qint64 srcTime = 0;
    QString note;
};

class Plain : public QObject
{
    Q_OBJECT
};

TEST(ObjectXml, PoolItemRoundTrip)
{
    CVGItem item;
    item.src = QStringLiteral("/photos/Tom & \"Jerry\" <1>.jpg");
    item.srcWidth = 4000;
    item.srcHeight = 3000;
    item.srcChan = 3;
    item.srcTime = 1700000000123LL;
    item.note = QStringLiteral("not a user property");

    CVGXMLObjectSerializator s;
    const QString object = s.serialize(&item, true);
    EXPECT_EQ(object, "<OBJECT class=\"CVGItem\" src=\"/photos/Tom &amp; &quot;Jerry&quot; &lt;1&gt;.jpg\" "
                      "srcWidth=\"4000\" srcHeight=\"3000\" srcChan=\"3\" srcTime=\"1700000000123\"/>");
    CVGItem back;
    back.note = QStringLiteral("kept");
    s.deserialize(&back, object);
    EXPECT_EQ(back.src, item.src);
    EXPECT_EQ(back.srcWidth, 4000);
    EXPECT_EQ(back.srcTime, 1700000000123LL);
    EXPECT_EQ(back.note, "kept");

    CVGXMLFactoryOld f(&doctest::storage());
    EXPECT_EQ(f.serializePool(&item), "<IMAGE src=\"/photos/Tom &amp; &quot;Jerry&quot; &lt;1&gt;.jpg\" "
                                      "srcWidth=\"4000\" srcHeight=\"3000\" srcChan=\"3\" srcTime=\"1700000000123\"/>");
}

TEST(ObjectXml, OpenTagNoUserPropertiesAndNesting)
{
    CVGXMLObjectSerializator s;
    Plain plain;
    EXPECT_EQ(s.serialize(&plain, true), "<OBJECT class=\"Plain\"/>");
    CVGItem item;
    item.srcChan = 1;
    EXPECT_EQ(s.serialize(&item, false),
              "<OBJECT class=\"CVGItem\" src=\"\" srcWidth=\"0\" srcHeight=\"0\" srcChan=\"1\" srcTime=\"0\">");

    // Attributes of nested elements of any name count; unknown ones and
    // properties that are not USER ones are skipped; a bad number keeps its value.
    CVGItem back;
    back.srcHeight = 7;
    s.deserialize(&back, "<A><B srcWidth=\"12\" class=\"x\" note=\"n\"/><C srcChan=\"4\" srcHeight=\"x\"/></A>");
    EXPECT_EQ(back.srcWidth, 12);
    EXPECT_EQ(back.srcChan, 4);
    EXPECT_EQ(back.srcHeight, 7);
    EXPECT_TRUE(back.note.isEmpty());

    // Text that breaks off keeps what came before.
    CVGItem cut;
    s.deserialize(&cut, "<A srcWidth=\"5\"><B srcHeight=\"6\"");
    EXPECT_EQ(cut.srcWidth, 5);
    EXPECT_EQ(cut.srcHeight, 0);
}

TEST(ObjectXml, ValueXmlCannotCarryGivesNothing)
{
    CVGItem item;
    item.src = QStringLiteral("bad\x01name");
    CVGXMLObjectSerializator s;
    EXPECT_TRUE(s.serialize(&item, true).isEmpty());
    CVGXMLFactoryOld f(&doctest::storage());
    EXPECT_TRUE(f.serializePool(&item).isEmpty());
    item.src = QStringLiteral("tab\tand\nline");
    const QString ok = f.serializePool(&item);
    CVGItem back;
    s.deserialize(&back, ok);
    EXPECT_EQ(back.src, item.src);
}

} // namespace

#include "serializator_test.moc"
