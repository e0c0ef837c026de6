// The popups' JSON reader and writer against Qt's own strict JSON classes (the
// peer), on context-menu descriptions: the menu tree is re-read and re-written
// once per submenu while a menu is built, so the cost grows with its size.
#include "popups/qtjson.h"

#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

// A menu of `entries` entries, every fourth with a submenu of four, with
// Cyrillic captions: 8 entries is a typical page-view menu, 200 a large one.
QString menuDescription(int entries)
{
    QString json = QStringLiteral("{\"items\": [");
    for (int i = 0; i < entries; ++i) {
        if (i)
            json += QLatin1Char(',');
        json += QStringLiteral("{\"caption\": \"Пункт меню %1\", \"eventId\": \"event_%1\", \"enabled\": true").arg(i);
        if (i % 4 == 0) {
            json += QStringLiteral(", \"items\": [");
            for (int j = 0; j < 4; ++j)
                json += QStringLiteral("%1{\"caption\": \"Sub %2\", \"eventId\": \"sub_%2\", \"enabled\": %3}")
                            .arg(j ? QStringLiteral(",") : QString())
                            .arg(i * 10 + j)
                            .arg(j % 2 ? QStringLiteral("true") : QStringLiteral("false"));
            json += QLatin1Char(']');
        }
        json += QLatin1Char('}');
    }
    return json + QStringLiteral("]}");
}

void BM_ReadQtJson(benchmark::State &state)
{
    const QString json = menuDescription(int(state.range(0)));
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(QtJson::parse(json, ok));
    }
    state.SetBytesProcessed(state.iterations() * json.toUtf8().size());
}

void BM_ReadPeer(benchmark::State &state)
{
    const QString json = menuDescription(int(state.range(0)));
    for (auto _ : state) {
        // The peer reads UTF-8 bytes: the conversion is part of its work here.
        benchmark::DoNotOptimize(QJsonDocument::fromJson(json.toUtf8()).toVariant());
    }
    state.SetBytesProcessed(state.iterations() * json.toUtf8().size());
}

void BM_WriteQtJson(benchmark::State &state)
{
    const QVariant value = QtJson::parse(menuDescription(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(QtJson::serialize(value));
}

void BM_WritePeer(benchmark::State &state)
{
    const QVariant value = QtJson::parse(menuDescription(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

} // namespace

BENCHMARK(BM_ReadQtJson)->Arg(8)->Arg(200);
BENCHMARK(BM_ReadPeer)->Arg(8)->Arg(200);
BENCHMARK(BM_WriteQtJson)->Arg(8)->Arg(200);
BENCHMARK(BM_WritePeer)->Arg(8)->Arg(200);

BENCHMARK_MAIN();
