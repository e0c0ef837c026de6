// Script texts built by the native side read back exactly in a real JavaScript engine.
#include "launcher/jscall.h"

#include <QWebFrame>
#include <QWebPage>
#include "launcher_helpers.h"

#include <gtest/gtest.h>

TEST(JsCall, StringLiteralsRoundTrip)
{
    QWebPage page;
    QWebFrame *frame = page.mainFrame();
    const QString texts[] = {
        "",
        "plain",
        "\"double\" and 'single'",
        "back\\slash\\",
        "line\nbreak\r\n\ttab",
        QString::fromUtf8("sep\u2028ar\u2029ators"),
        QString("nul") + QChar(0) + "and\x01\x1f\x7f",
        "</script><script>alert(1)</script>",
        "\"); external.app_terminate(); (\"",
        QString::fromUtf8("Кириллица"),
    };
    for (const QString &text : texts) {
        const QString literal = jsStringLiteral(text);
        EXPECT_FALSE(literal.contains('\n') || literal.contains(QChar(0x2028))) << literal.toStdString();
        EXPECT_EQ(frame->evaluateJavaScript(literal).toString(), text) << literal.toStdString();
    }
}

TEST(JsCall, CallText)
{
    EXPECT_EQ(jsCall("progress_onstart", {0, qint64(123456789012)}), "progress_onstart(0,123456789012);");
    EXPECT_EQ(jsCall("progress_onerror"), "progress_onerror();");
    EXPECT_EQ(jsCall("f", {true, QString("a\"b")}), "f(true,\"a\\\"b\");");
}
