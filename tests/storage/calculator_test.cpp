// Page formulas: the bound page variables, the header's number format, the
// failure value, and formulas that never end.
#include "storage/cvcalculator.h"
#include "common/testtime.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void setA4Book(CVCalculator &calc)
{
    calc.setPageWidth(210);
    calc.setPageHeight(297);
    calc.setNumPages(24);
}

TEST(Calculator, FormulasSeeThePage)
{
    struct Row
    {
        const char *formula;
        double expected;
    };
    const Row rows[] = {
        {"pageWidth/2", 105},
        {"numPages", 24},
        {"pageHeight - 2*10", 277},
        {"(pageWidth - 20) / (numPages / 4)", 190.0 / 6},
        // The completion value of a formula ending in a statement of its own.
        {"x = pageWidth + 1", 211},
        {"var y = 3; y * numPages", 72},
    };
    CVCalculator calc;
    setA4Book(calc);
    for (const Row &row : rows) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(calc.calculate(QString::fromUtf8(row.formula)).toDouble(&ok), row.expected) << row.formula;
        EXPECT_TRUE(ok) << row.formula;
    }
}

TEST(Calculator, HeaderWritesSixSignificantDigits)
{
    struct Row
    {
        double width;
        const char *text;
        double seen; // what formulas read back
    };
    const Row rows[] = {
        {210, "210", 210},
        {297.5, "297.5", 297.5},
        {0.1 + 0.2, "0.3", 0.3},
        {1234567, "1.23457e+06", 1234570},
        {-12.25, "-12.25", -12.25},
    };
    for (const Row &row : rows) {
        CVCalculator calc;
        calc.setPageWidth(row.width);
        calc.setPageHeight(297);
        calc.setNumPages(3);
        EXPECT_EQ(calc.header().toStdString(),
                  std::string("pageWidth  = ") + row.text + ";pageHeight = 297;numPages   = 3;");
        EXPECT_DOUBLE_EQ(calc.calculate("pageWidth").toDouble(), row.seen) << row.text;
    }
}

TEST(Calculator, HeaderFollowsChanges)
{
    CVCalculator calc;
    EXPECT_TRUE(calc.header().isEmpty());
    calc.setPageWidth(0); // unchanged from the initial 0: no header yet
    EXPECT_TRUE(calc.header().isEmpty());
    setA4Book(calc);
    calc.setNumPages(26);
    EXPECT_EQ(calc.header().toStdString(), "pageWidth  = 210;pageHeight = 297;numPages   = 26;");
    EXPECT_DOUBLE_EQ(calc.calculate("numPages").toDouble(), 26);
    // A NaN always counts as a change.
    calc.setPageHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE(calc.header().indexOf("pageHeight = nan;"), -1);
    calc.setPageHeight(100);
    EXPECT_DOUBLE_EQ(calc.calculate("pageHeight").toDouble(), 100);
}

// Failures give the engine's error object: a map that reads as the number 0.
TEST(Calculator, FailuresGiveTheErrorValue)
{
    struct Row
    {
        const char *formula;
        bool beforeSetters;
    };
    const Row rows[] = {
        {"numPages", true}, // the variables exist only once a setter changed a value
        {"pageWidth /", false},
        {"pageWidth * (2", false},
        {"noSuchName * 2", false},
        {"throw new Error('bad')", false},
    };
    for (const Row &row : rows) {
        CVCalculator calc;
        if (!row.beforeSetters)
            setA4Book(calc);
        const QVariant result = calc.calculate(QString::fromUtf8(row.formula));
        EXPECT_EQ(result.type(), QVariant::Map) << row.formula;
        bool ok = true;
        EXPECT_EQ(result.toDouble(&ok), 0) << row.formula;
        EXPECT_FALSE(ok) << row.formula;
        // The engine is usable again afterwards.
        setA4Book(calc);
        EXPECT_DOUBLE_EQ(calc.calculate("pageWidth/2").toDouble(), 105) << row.formula;
    }
}

TEST(Calculator, NonNumberReadsAsZero)
{
    CVCalculator calc;
    setA4Book(calc);
    bool ok = true;
    EXPECT_EQ(calc.calculate("'abc'").toDouble(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(calc.calculate("undefined").isValid());
}

// A formula from a project file must not freeze the editor.
TEST(Calculator, EndlessFormulaIsAborted)
{
    const char *formulas[] = {
        "while(1);",
        "for (;;) { pageWidth = pageWidth + 1; }",
        "(function f() { while (true) {} })()",
    };
    CVCalculator calc;
    setA4Book(calc);
    for (const char *formula : formulas) {
        QElapsedTimer clock;
        clock.start();
        const QVariant result = calc.calculate(QString::fromUtf8(formula));
        // A hang guard, not a speed figure: the limit is 200 ms, the bound 5x
        // that (scaled by the test time factor).
        EXPECT_LT(clock.elapsed(), scaledMs(1000)) << formula;
        EXPECT_EQ(result.type(), QVariant::Map) << formula;
        EXPECT_EQ(result.toDouble(), 0) << formula;
        EXPECT_DOUBLE_EQ(calc.calculate("pageHeight/3").toDouble(), 99) << formula;
    }
}

// While a slow formula runs, events are processed; one of them asking for
// another formula must neither run it inside the busy engine nor disarm the
// first one's time limit.
TEST(Calculator, FormulaAskedForDuringASlowOneFails)
{
    CVCalculator calc;
    setA4Book(calc);
    QVariant nested;
    // Delivered by the first pass of events inside the slow formula.
    QTimer::singleShot(0, &calc, [&]() { nested = calc.calculate("pageWidth"); });
    const QVariant outer = calc.calculate("while(1);");
    EXPECT_EQ(outer.type(), QVariant::Map);
    EXPECT_EQ(nested.type(), QVariant::Map);
    EXPECT_DOUBLE_EQ(calc.calculate("pageWidth").toDouble(), 210);
}

} // namespace
