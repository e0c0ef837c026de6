// The enumeration names: every table against its converters and, where Qt 5
// has meta-data, against Qt's own names; then the edge cases of reading and
// writing sets.
#include "script/enumnames.h"
#include "script/enumnames_tables_p.h"

#include <QMetaEnum>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace enumnames;

namespace {

// Each table row flattened to a common shape: the name as a QString, the value cast to int, and
// its kind (Written, Alias or Removed as the tests below use them).
struct Entry
{
    QString name;
    int value;
    RowKind kind;
};

// One enumeration: its rows, its two converters as ints, Qt's meta-data when
// Qt 5 has it, and its defaults.
struct Family
{
    // Doubles as the test-parameter name and as what PrintTo shows, so it must hold only letters,
    // digits and underscores and be unique across families.
    const char *name;
    std::vector<Entry> rows;
    // Name to value. Unknown, empty and removed names are expected to give defaultValue.
    std::function<int(const QString &)> read;
    std::function<QString(int)> write; // empty when there is no value-to-name converter
    QMetaEnum meta;                    // invalid when Qt 5 has none
    // What reading gives for an empty, unknown or removed name.
    int defaultValue;
    // What the writer is expected to give for a Qt key whose value has no row; it need not be the
    // name of defaultValue, as SizePolicy shows.
    QString defaultName;
    int metaMask = ~0; // only Qt keys inside the mask belong to the enumeration
};

// Copies a whole Row<E> table, its size N taken from the array reference, into Entries with the
// value cast to int.
template <typename E, std::size_t N>
std::vector<Entry> entries(const Row<E> (&rows)[N])
{
    std::vector<Entry> out;
    for (const Row<E> &row : rows)
        out.push_back({QLatin1String(row.name), int(row.value), row.kind});
    return out;
}

// A family of a single enumeration E with converters r (name to value) and w.
template <typename E, std::size_t N>
Family family(const char *name, const Row<E> (&rows)[N], E (*r)(const QString &), QString (*w)(E), QMetaEnum meta,
              E defaultValue, const char *defaultName)
{
    // Wraps the typed converters in lambdas that take and return int, so families of different
    // enum types fit one Family type and one test; r and w are captured by value.
    return {name,
            entries(rows),
            [r](const QString &s) { return int(r(s)); },
            [w](int v) { return w(static_cast<E>(v)); },
            meta,
            int(defaultValue),
            QLatin1String(defaultName)};
}

// Deprecation warnings are turned off while the list is built and turned back on at the pop after
// the function.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
std::vector<Family> families()
{
    // Families built with QMetaEnum() have no meta-data and are left out of the meta-data suite.
    // In SizePolicy the default value (Fixed) and default name (Ignored) differ: unknown names
    // read as Fixed, while values with no row write Ignored, as SingleNames and WrittenNames also
    // check.
    std::vector<Family> f = {
        family("TransformationMode", kTransformationModes, strToTransformationMode, TransformationModeToStr,
               QMetaEnum::fromType<Qt::TransformationMode>(), Qt::FastTransformation, "FastTransformation"),
        family("Orientation", kOrientations, strToOrientation, orientationToStr,
               QMetaEnum::fromType<Qt::Orientation>(), Qt::Horizontal, "Horizontal"),
        family("ClipOperation", kClipOperations, strToClipOperation, clipOperationToStr,
               QMetaEnum::fromType<Qt::ClipOperation>(), Qt::ReplaceClip, "ReplaceClip"),
        family("AlignmentFlag", kAlignmentFlags, strToAlignmentFlag, alignmentFlagToStr,
               QMetaEnum::fromType<Qt::Alignment>(), Qt::AlignLeft, "AlignLeft"),
        family("BrushStyle", kBrushStyles, strToBrushStyle, brushStyleToStr, QMetaEnum::fromType<Qt::BrushStyle>(),
               Qt::SolidPattern, "SolidPattern"),
        family("PenStyle", kPenStyles, strToPenStyle, penStyleToStr, QMetaEnum::fromType<Qt::PenStyle>(),
               Qt::SolidLine, "SolidLine"),
        family("PenCapStyle", kPenCapStyles, strToPenCapStyle, penCapStyleToStr,
               QMetaEnum::fromType<Qt::PenCapStyle>(), Qt::FlatCap, "FlatCap"),
        family("PenJoinStyle", kPenJoinStyles, strToPenJoinStyle, penJoinStyleToStr,
               QMetaEnum::fromType<Qt::PenJoinStyle>(), Qt::MiterJoin, "MiterJoin"),
        family("WindowType", kWindowTypes, strToWindowType, windowTypeToStr, QMetaEnum::fromType<Qt::WindowFlags>(),
               Qt::Widget, "Widget"),
        family("WindowState", kWindowStates, strToWindowState, windowStateToStr,
               QMetaEnum::fromType<Qt::WindowStates>(), Qt::WindowNoState, "WindowNoState"),
        family("WindowModality", kWindowModalities, strToWindowModality, windowModalityToStr,
               QMetaEnum::fromType<Qt::WindowModality>(), Qt::NonModal, "NonModal"),
        family("WidgetAttribute", kWidgetAttributes, strToWidgetAttribute, widgetAttributeToStr,
               QMetaEnum::fromType<Qt::WidgetAttribute>(), Qt::WA_Disabled, "WA_Disabled"),
        family("ContextMenuPolicy", kContextMenuPolicies, strToContextMenuPolicy, contextMenuPolicyToStr,
               QMetaEnum::fromType<Qt::ContextMenuPolicy>(), Qt::NoContextMenu, "NoContextMenu"),
        family("FocusPolicy", kFocusPolicies, strToFocusPolicy, focusPolicyToStr,
               QMetaEnum::fromType<Qt::FocusPolicy>(), Qt::StrongFocus, "StrongFocus"),
        family("FocusReason", kFocusReasons, strToFocusReason, focusReasonToStr,
               QMetaEnum::fromType<Qt::FocusReason>(), Qt::OtherFocusReason, "OtherFocusReason"),
        family("LayoutDirection", kLayoutDirections, strToLayoutDirection, layoutDirectionToStr,
               QMetaEnum::fromType<Qt::LayoutDirection>(), Qt::LayoutDirectionAuto, "LayoutDirectionAuto"),
        family("CursorShape", kCursorShapes, strToCursorShape, cursorShapeToStr,
               QMetaEnum::fromType<Qt::CursorShape>(), Qt::ArrowCursor, "ArrowCursor"),
        family("ImageFormat", kImageFormats, strToQImageFormat, QImageFormatToStr,
               QMetaEnum::fromType<QImage::Format>(), QImage::Format_Invalid, "Format_Invalid"),
        family("GradientCoordinateMode", kGradientCoordinateModes, strToQGradientCoordinateMode,
               QGradientCoordinateModeToStr, QMetaEnum::fromType<QGradient::CoordinateMode>(), QGradient::LogicalMode,
               "LogicalMode"),
        family("GradientSpread", kGradientSpreads, strToQGradientSpread, QGradientSpreadToStr,
               QMetaEnum::fromType<QGradient::Spread>(), QGradient::PadSpread, "PadSpread"),
        family("GradientType", kGradientTypes, strToQGradientType, QGradientTypeToStr,
               QMetaEnum::fromType<QGradient::Type>(), QGradient::LinearGradient, "LinearGradient"),
        family("FontCapitalization", kFontCapitalizations, strToQFontCapitalization, QFontCapitalizationToStr,
               QMetaEnum::fromType<QFont::Capitalization>(), QFont::MixedCase, "MixedCase"),
        family("FontHintingPreference", kFontHintingPreferences, strToQFontHintingPreference,
               QFontHintingPreferenceToStr, QMetaEnum::fromType<QFont::HintingPreference>(),
               QFont::PreferDefaultHinting, "PreferDefaultHinting"),
        family("FontSpacingType", kFontSpacingTypes, strToQFontSpacingType, QFontSpacingTypeToStr,
               QMetaEnum::fromType<QFont::SpacingType>(), QFont::PercentageSpacing, "PercentageSpacing"),
        family("FontStretch", kFontStretches, strToQFontStretch, QFontStretchToStr,
               QMetaEnum::fromType<QFont::Stretch>(), QFont::Unstretched, "Unstretched"),
        family("FontStyle", kFontStyles, strToQFontStyle, QFontStyleToStr, QMetaEnum::fromType<QFont::Style>(),
               QFont::StyleNormal, "StyleNormal"),
        family("FontStyleHint", kFontStyleHints, strToQFontStyleHint, QFontStyleHintToStr,
               QMetaEnum::fromType<QFont::StyleHint>(), QFont::AnyStyle, "AnyStyle"),
        family("FontWeight", kFontWeights, strToQFontWeight, QFontWeightToStr, QMetaEnum::fromType<QFont::Weight>(),
               QFont::Normal, "Normal"),
        family("LayoutSizeConstraint", kLayoutSizeConstraints, strToQLayoutSizeConstraint,
               QLayoutSizeConstraintToStr, QMetaEnum::fromType<QLayout::SizeConstraint>(),
               QLayout::SetDefaultConstraint, "SetDefaultConstraint"),
        family("BoxLayoutDirection", kBoxLayoutDirections, strToQBoxLayoutDirection, QBoxLayoutDirectionToStr,
               QMetaEnum(), QBoxLayout::LeftToRight, "LeftToRight"),
        family("CompositionMode", kCompositionModes, strToQPainterCompositionMode, QPainterCompositionModeToStr,
               QMetaEnum(), QPainter::CompositionMode_SourceOver, "CompositionMode_SourceOver"),
        family("RenderHint", kRenderHints, strToQPainterRenderHint, QPainterRenderHintToStr,
               QMetaEnum::fromType<QPainter::RenderHints>(), QPainter::Antialiasing, "Antialiasing"),
        family("SizePolicy", kSizePolicies, strToQSizePolicy, QSizePolicyToStr,
               QMetaEnum::fromType<QSizePolicy::Policy>(), QSizePolicy::Fixed, "Ignored"),
        family("SliderTickPosition", kSliderTickPositions, strToQSliderTickPosition, QSliderTickPositionToStr,
               QMetaEnum::fromType<QSlider::TickPosition>(), QSlider::NoTicks, "NoTicks"),
        family("XmlStreamReaderError", kXmlStreamReaderErrors, strToQXmlStreamReaderError,
               QXmlStreamReaderErrorToStr, QMetaEnum(), QXmlStreamReader::NoError, "NoError"),
        family("XmlReadElementTextBehaviour", kXmlReadElementTextBehaviours,
               strToQXmlStreamReaderReadElementTextBehaviour, QXmlStreamReaderReadElementTextBehaviourToStr,
               QMetaEnum(), QXmlStreamReader::ErrorOnUnexpectedElement, "ErrorOnUnexpectedElement"),
        family("XmlTokenType", kXmlTokenTypes, strToQXmlStreamReaderTokenType, QXmlStreamReaderTokenTypeToStr,
               QMetaEnum(), QXmlStreamReader::NoToken, "NoToken"),
    };
    // The window types are the low byte of Qt's window flags.
    for (Family &each : f) {
        // With the mask set, the meta-data check skips every Qt::WindowFlags key that has bits
        // above the type byte, so a hint such as FramelessWindowHint is not expected to write as
        // "Widget".
        if (QLatin1String(each.name) == QLatin1String("WindowType"))
            each.metaMask = Qt::WindowType_Mask;
    }
    // Flag parts read alone: no writer of their own; meta-data only for names.
    f.push_back({"WindowHint", entries(kWindowHints),
                 [](const QString &s) { return int(strToWindowFlags(QStringLiteral("Widget:") + s)); }, {},
                 QMetaEnum::fromType<Qt::WindowFlags>(), 0, QString()});
    // No writer and no default name: the round-trip test only reads, and the meta-data test stops
    // after comparing names and values.
    f.push_back({"FontStyleStrategyFlag", entries(kFontStyleStrategyFlags),
                 [](const QString &s) { return int(strToQFontStyleStrategyFlag(s)); }, {},
                 QMetaEnum::fromType<QFont::StyleStrategy>(), 0, QString()});
    // The mask keeps the Qt keys PreferMatch, PreferQuality and ForceIntegerMetrics out of the
    // default-name check; the writer gives PreferMatch, for example, as
    // "PreferDefault+PreferMatch", not the default name.
    f.push_back({"FontStyleStrategy", entries(kFontStyleStrategies),
                 [](const QString &s) { return int(strToQFontStyleStrategy(s)); },
                 [](int v) { return QFontStyleStrategyToStr(QFont::StyleStrategy(v)); },
                 QMetaEnum::fromType<QFont::StyleStrategy>(), QFont::PreferDefault, "PreferDefault",
                 ~(QFont::PreferMatch | QFont::PreferQuality | QFont::ForceIntegerMetrics)});
    return f;
}
QT_WARNING_POP

std::string str(const QString &s)
{
    return s.toStdString();
}

// Googletest calls this to print a parameter in failure messages; without it a Family would be
// shown as raw bytes.
void PrintTo(const Family &f, std::ostream *os)
{
    *os << f.name;
}

// A default-built QMetaEnum is invalid, so this keeps only the families given Qt meta-data.
std::vector<Family> familiesWithMetaData()
{
    std::vector<Family> out;
    for (const Family &f : families()) {
        if (f.meta.isValid())
            out.push_back(f);
    }
    return out;
}

// Two fixtures, so each suite can be instantiated with its own list of families.
class EnumFamily : public ::testing::TestWithParam<Family>
{
};

class EnumFamilyWithMetaData : public ::testing::TestWithParam<Family>
{
};

// Every name reads as its value and writes back as itself, an alias as the
// name the table writes for its value; removed names read as the default.
TEST_P(EnumFamily, EveryNameRoundTrips)
{
    const Family &f = GetParam();
    for (const Entry &row : f.rows) {
        // A removed name must not read as its old number but as the default, and isRemovedQtName
        // must know it.
        if (row.kind == Removed) {
            EXPECT_EQ(f.read(row.name), f.defaultValue) << str(row.name);
            EXPECT_TRUE(isRemovedQtName(row.name)) << str(row.name);
            continue;
        }
        EXPECT_EQ(f.read(row.name), row.value) << str(row.name);
        EXPECT_FALSE(isRemovedQtName(row.name)) << str(row.name);
        if (!f.write)
            continue;
        // The name the writer must give is the first Written row with the same value; with no such
        // row the expected text stays empty.
        QString written;
        for (const Entry &other : f.rows) {
            if (other.kind == Written && other.value == row.value) {
                written = other.name;
                break;
            }
        }
        EXPECT_EQ(str(f.write(row.value)), str(written)) << str(row.name);
        // An alias reads as its value but is written under another name, e.g. WA_OpaquePaintEvent
        // is written as WA_NoBackground.
        if (row.kind == Alias) {
            EXPECT_NE(str(written), str(row.name)) << "an alias is never written";
        }
    }
    // Only families with a writer are checked for the empty text and an unknown name.
    if (f.write) {
        EXPECT_EQ(f.read(QString()), f.defaultValue) << "the empty text";
        EXPECT_EQ(f.read(QStringLiteral("NoSuchName")), f.defaultValue);
    }
}

// Each value is Qt 5's value of the name; a name Qt 5 lacks is exactly a
// removed one; a Qt 5 key whose value has no row writes the default name.
TEST_P(EnumFamilyWithMetaData, AgreesWithQtMetaData)
{
    const Family &f = GetParam();
    QSet<int> values;
    QSet<QString> names;
    for (const Entry &row : f.rows) {
        bool known = false;
        // keyToValue sets known to false when Qt 5 has no key of that name; the name goes through
        // Latin-1 because QMetaEnum takes a char pointer.
        const int qtValue = f.meta.keyToValue(row.name.toLatin1().constData(), &known);
        EXPECT_EQ(known, row.kind != Removed) << str(row.name) << ": removed rows are exactly the names Qt 5 lacks";
        if (known) {
            EXPECT_EQ(qtValue, row.value) << str(row.name);
            // Only values Qt confirms are collected, so a removed row's old number never excuses a
            // Qt key below.
            values.insert(row.value);
        }
        names.insert(row.name);
    }
    // Without a writer there is no default name to check.
    if (!f.write)
        return;
    // A Qt key is skipped when its name is a row, when its value already has a row (a Qt alias),
    // or when it has bits outside metaMask; each remaining key must write the default name, as
    // Qt::WA_AlwaysStackOnTop writes "WA_Disabled".
    for (int i = 0; i < f.meta.keyCount(); ++i) {
        const QString key = QLatin1String(f.meta.key(i));
        const int value = f.meta.value(i);
        if (names.contains(key) || values.contains(value) || (value & ~f.metaMask) != 0)
            continue;
        EXPECT_EQ(str(f.write(value)), str(f.defaultName)) << "Qt 5 key " << str(key);
    }
}

// The name generator labels each instance by its family, e.g.
// Tables/EnumFamily.EveryNameRoundTrips/PenStyle.
INSTANTIATE_TEST_SUITE_P(Tables, EnumFamily, ::testing::ValuesIn(families()),
                         [](const ::testing::TestParamInfo<Family> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Tables, EnumFamilyWithMetaData, ::testing::ValuesIn(familiesWithMetaData()),
                         [](const ::testing::TestParamInfo<Family> &info) { return std::string(info.param.name); });

// Gathers the Removed rows of every family and compares the sorted list, so adding or dropping a
// removed row anywhere fails here.
TEST(EnumNames, RemovedNamesAreExactlyTheOnesQt5Lacks)
{
    QStringList removed;
    for (const Family &f : families()) {
        for (const Entry &row : f.rows) {
            if (row.kind == Removed)
                removed << row.name;
        }
    }
    removed.sort();
    EXPECT_EQ(str(removed.join(QLatin1Char(' '))),
              "UniteClip WA_AutoOrientation WA_LockLandscapeOrientation WA_LockPortraitOrientation WA_MergeSoftkeys "
              "WA_MergeSoftkeysRecursively WA_PaintOutsidePaintEvent WindowCancelButtonHint WindowOkButtonHint "
              "WindowSoftkeysRespondHint WindowSoftkeysVisibleHint");
    // Their Qt 4 numbers mean other things in Qt 5: reading gives the default,
    // never the old number.
    EXPECT_EQ(strToClipOperation(QStringLiteral("UniteClip")), Qt::ReplaceClip);
    EXPECT_EQ(strToWidgetAttribute(QStringLiteral("WA_PaintOutsidePaintEvent")), Qt::WA_Disabled);
    // Inside a set, a removed hint is dropped and the rest is kept: WindowOkButtonHint goes,
    // Window and FramelessWindowHint stay.
    EXPECT_EQ(strToWindowFlags(QStringLiteral("Window:WindowOkButtonHint+FramelessWindowHint")),
              Qt::Window | Qt::FramelessWindowHint);
}

// The actual value is computed when the row array is built, so every call runs before any check.
struct SingleRow
{
    const char *what;
    int actual;
    int expected;
};

// Reading is exact: another case or a leading blank makes the name unknown, and the family's
// default comes back. Format_RGB64 has no row and reads as Format_Invalid.
TEST(EnumNames, SingleNames)
{
    const SingleRow rows[] = {
        {"pen style of the empty text", strToPenStyle(QString()), Qt::SolidLine},
        {"pen style in another case", strToPenStyle(QStringLiteral("nopen")), Qt::SolidLine},
        {"pen style with a blank before", strToPenStyle(QStringLiteral(" NoPen")), Qt::SolidLine},
        {"pen style NoPen", strToPenStyle(QStringLiteral("NoPen")), Qt::NoPen},
        {"unknown focus policy", strToFocusPolicy(QStringLiteral("x")), Qt::StrongFocus},
        {"unknown layout direction", strToLayoutDirection(QStringLiteral("x")), Qt::LayoutDirectionAuto},
        {"unknown font weight", strToQFontWeight(QStringLiteral("x")), QFont::Normal},
        {"unknown clip operation", strToClipOperation(QStringLiteral("x")), Qt::ReplaceClip},
        {"unknown transformation mode", strToTransformationMode(QStringLiteral("x")), Qt::FastTransformation},
        {"FastTransformation is not compared", strToTransformationMode(QStringLiteral("FastTransformation")),
         Qt::FastTransformation},
        {"unknown size policy", strToQSizePolicy(QStringLiteral("x")), QSizePolicy::Fixed},
        {"both attribute names are one value", strToWidgetAttribute(QStringLiteral("WA_OpaquePaintEvent")),
         strToWidgetAttribute(QStringLiteral("WA_NoBackground"))},
        {"an unknown image format", strToQImageFormat(QStringLiteral("Format_RGB64")), QImage::Format_Invalid},
    };
    // The label names the failing row, as all rows share one EXPECT.
    for (const SingleRow &r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.what;
}

struct NameRow
{
    const char *what;
    QString actual;
    const char *expected;
};

// Values with no row of their own write the default name: AlignLeft|AlignTop is no row, so it
// writes "AlignLeft"; weight 60 and stretch 105 fall between named values and write "Normal" and
// "Unstretched". Serif writes "Times" because Qt gives both the same value.
TEST(EnumNames, WrittenNames)
{
    // Deprecation warnings are off for the rows and back on at the pop below.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const NameRow rows[] = {
        {"size policy without a row", QSizePolicyToStr(QSizePolicy::Policy(99)), "Ignored"},
        {"an attribute alias", widgetAttributeToStr(Qt::WA_OpaquePaintEvent), "WA_NoBackground"},
        {"WA_SetPalette", widgetAttributeToStr(Qt::WA_SetPalette), "WA_SetPalette"},
        {"a Qt 5 attribute", widgetAttributeToStr(Qt::WA_AlwaysStackOnTop), "WA_Disabled"},
        {"Serif", QFontStyleHintToStr(QFont::Serif), "Times"},
        {"a style hint outside", QFontStyleHintToStr(QFont::StyleHint(77)), "AnyStyle"},
        {"a weight between names", QFontWeightToStr(QFont::Weight(60)), "Normal"},
        {"a stretch between names", QFontStretchToStr(QFont::Stretch(105)), "Unstretched"},
        {"a combination of alignment flags", alignmentFlagToStr(Qt::AlignmentFlag(int(Qt::AlignLeft | Qt::AlignTop))),
         "AlignLeft"},
        {"AlignCenter alone", alignmentFlagToStr(Qt::AlignCenter), "AlignCenter"},
        {"a ticks alias", QSliderTickPositionToStr(QSlider::TicksAbove), "TicksLeft"},
        {"a grey image", QImageFormatToStr(QImage::Format_Grayscale8), "Format_Grayscale8"},
        {"Qt 5's newest format", QImageFormatToStr(QImage::Format_BGR888), "Format_BGR888"},
        {"a Qt 5 composition mode", QPainterCompositionModeToStr(QPainter::RasterOp_NotDestination),
         "CompositionMode_SourceOver"},
        {"a Qt 5 window type", windowTypeToStr(Qt::ForeignWindow), "Widget"},
    };
    // Warnings are restored before the loop, which uses no deprecated names.
    QT_WARNING_POP
    for (const NameRow &r : rows)
        EXPECT_EQ(str(r.actual), r.expected) << r.what;
}

// Reading splits on '+', skips empty parts, merges repeats and ignores blanks around parts;
// unknown parts drop out. A lone unknown or empty text gives AlignLeft, but "Nonsense+Other" gives
// 0. A tab is not ignored: "AlignLeft\t" is unknown, so only AlignTop is left.
TEST(EnumNames, AlignmentSets)
{
    const struct
    {
        const char *text;
        int expected;
    } reads[] = {
        {"", Qt::AlignLeft},
        {"Nonsense", Qt::AlignLeft},
        {"Nonsense+Other", 0},
        {"AlignLeft+Nonsense", Qt::AlignLeft},
        {" AlignRight + AlignBottom ", Qt::AlignRight | Qt::AlignBottom},
        {"AlignLeft\t+AlignTop", Qt::AlignTop},
        {"+AlignTop+", Qt::AlignTop},
        {"AlignTop+AlignTop", Qt::AlignTop},
        {"alignleft", Qt::AlignLeft},
    };
    for (const auto &r : reads)
        EXPECT_EQ(int(strToAlignment(QString::fromLatin1(r.text))), r.expected) << '"' << r.text << '"';
    // Writing lists every named value whose bits are all set: AlignCenter is
    // AlignHCenter|AlignVCenter, so all three names appear. AlignBaseline is not written, and the
    // empty set writes "".
    EXPECT_EQ(str(alignmentToStr(Qt::AlignHCenter)), "AlignHCenter");
    EXPECT_EQ(str(alignmentToStr(Qt::AlignCenter)), "AlignCenter+AlignHCenter+AlignVCenter");
    EXPECT_EQ(str(alignmentToStr(Qt::Alignment())), "");
    EXPECT_EQ(str(alignmentToStr(Qt::AlignRight | Qt::AlignBottom | Qt::AlignBaseline)), "AlignRight+AlignBottom");
    // A written set reads back as the same flags.
    EXPECT_EQ(strToAlignment(alignmentToStr(Qt::AlignRight | Qt::AlignVCenter)), Qt::AlignRight | Qt::AlignVCenter);
}

// The empty set writes "", but the empty text reads as the default: WindowNoState for states,
// Antialiasing for render hints, not zero. Qt4CompatiblePainting is not written.
TEST(EnumNames, StateAndHintSets)
{
    EXPECT_EQ(str(windowStatesToStr(Qt::WindowStates())), "");
    EXPECT_EQ(strToWindowStates(QString()), Qt::WindowNoState);
    EXPECT_EQ(strToWindowStates(QStringLiteral("WindowMaximized+WindowActive")),
              Qt::WindowMaximized | Qt::WindowActive);
    EXPECT_EQ(str(windowStatesToStr(Qt::WindowMaximized | Qt::WindowActive)), "WindowMaximized+WindowActive");
    EXPECT_EQ(str(QPainterRenderHintsToStr(QPainter::RenderHints())), "");
    EXPECT_EQ(strToQPainterRenderHints(QString()), QPainter::Antialiasing);
    EXPECT_EQ(str(QPainterRenderHintsToStr(QPainter::Antialiasing | QPainter::Qt4CompatiblePainting)),
              "Antialiasing");
    EXPECT_EQ(strToQPainterRenderHints(QStringLiteral("TextAntialiasing+SmoothPixmapTransform")),
              QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// The text is "type:hint+hint". One part with no colon is read as a type, or as a hint on Widget;
// "Dialog+FramelessWindowHint" reads as plain Widget. Only the part after the first colon is read
// as hints, so a third part is ignored. WindowMinMaxButtonsHint reads as both button bits.
TEST(EnumNames, WindowFlags)
{
    const struct
    {
        const char *text;
        Qt::WindowFlags expected;
    } reads[] = {
        {"Dialog : FramelessWindowHint + WindowTitleHint", Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint},
        {"FramelessWindowHint", Qt::Widget | Qt::FramelessWindowHint},
        {"Window:FramelessWindowHint:WindowTitleHint", Qt::Window | Qt::FramelessWindowHint},
        {":", Qt::Widget},
        {"", Qt::Widget},
        {"Dialog", Qt::Dialog},
        {"Dialog+FramelessWindowHint", Qt::Widget},
        {"Tool:Nonsense+WindowStaysOnTopHint", Qt::Tool | Qt::WindowStaysOnTopHint},
        {"Window:WindowMinMaxButtonsHint", Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint},
        {"WindowSoftkeysVisibleHint", Qt::Widget},
    };
    for (const auto &r : reads)
        EXPECT_EQ(strToWindowFlags(QString::fromLatin1(r.text)), r.expected) << '"' << r.text << '"';

    // On writing, the type comes first and then every named hint whose bits are all set, so MinMax
    // also lists the minimize and maximize hints; WindowTransparentForInput has no row and is left
    // out.
    const struct
    {
        Qt::WindowFlags flags;
        const char *expected;
    } writes[] = {
        {Qt::Window, "Window"},
        {Qt::Window | Qt::WindowMinimizeButtonHint, "Window:WindowMinimizeButtonHint"},
        {Qt::WindowFlags(0x44), "Widget"},
        {Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, "Dialog:MSWindowsFixedSizeDialogHint"},
        {Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, "Window:FramelessWindowHint+WindowStaysOnTopHint"},
        {Qt::Window | Qt::WindowMinMaxButtonsHint,
         "Window:WindowMinimizeButtonHint+WindowMaximizeButtonHint+WindowMinMaxButtonsHint"},
        {Qt::Window | Qt::WindowTransparentForInput, "Window"},
    };
    for (const auto &w : writes)
        EXPECT_EQ(str(windowFlagsToStr(w.flags)), w.expected);
    // A type with a hint survives a write and a read back.
    EXPECT_EQ(strToWindowFlags(windowFlagsToStr(Qt::Tool | Qt::WindowCloseButtonHint)), Qt::Tool | Qt::WindowCloseButtonHint);
}

// Order of parts does not matter. The tests expect "PreferMatch" alone and
// "PreferAntialias+NoFontMerging" to read as PreferDefault. PreferDefault as a single flag is 0.
// On writing, PreferQuality and NoFontMerging are left out, zero writes "PreferDefault", and
// PreferMatch alone writes "PreferDefault+PreferMatch".
TEST(EnumNames, FontStyleStrategy)
{
    const auto strategy = [](int v) { return QFont::StyleStrategy(v); };
    EXPECT_EQ(strToQFontStyleStrategy(QStringLiteral("PreferAntialias+PreferMatch")),
              strategy(QFont::PreferAntialias | QFont::PreferMatch));
    EXPECT_EQ(strToQFontStyleStrategy(QStringLiteral("PreferMatch + PreferAntialias")),
              strategy(QFont::PreferAntialias | QFont::PreferMatch));
    EXPECT_EQ(strToQFontStyleStrategy(QStringLiteral("PreferMatch")), QFont::PreferDefault);
    EXPECT_EQ(strToQFontStyleStrategy(QStringLiteral("PreferAntialias+NoFontMerging")), QFont::PreferDefault);
    EXPECT_EQ(strToQFontStyleStrategy(QString()), QFont::PreferDefault);
    EXPECT_EQ(strToQFontStyleStrategy(QStringLiteral("NoAntialias")), QFont::NoAntialias);
    EXPECT_EQ(int(strToQFontStyleStrategyFlag(QStringLiteral("PreferDefault"))), 0);
    EXPECT_EQ(str(QFontStyleStrategyToStr(strategy(QFont::PreferAntialias | QFont::PreferMatch | QFont::PreferQuality))),
              "PreferAntialias+PreferMatch");
    EXPECT_EQ(str(QFontStyleStrategyToStr(QFont::PreferMatch)), "PreferDefault+PreferMatch");
    EXPECT_EQ(str(QFontStyleStrategyToStr(strategy(0))), "PreferDefault");
    EXPECT_EQ(str(QFontStyleStrategyToStr(strategy(QFont::PreferBitmap | QFont::NoFontMerging))), "PreferBitmap");
}

} // namespace
