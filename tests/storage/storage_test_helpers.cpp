/*
 * Implements the shared test helpers: file writes and reads that report any error through gtest,
 * and a script engine that publishes the storage under the global name "storage".
 */
#include "storage_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace storagetest {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, so fixtures can name nested paths directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here leaves only this helper; the calling test goes on but is marked failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << str(path);
    ASSERT_EQ(file.write(bytes), bytes.size()) << str(path);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << str(path);
        return QByteArray();
    }
    return file.readAll();
}

ScriptedStorage::ScriptedStorage()
{
    engine.globalObject().setProperty(QStringLiteral("storage"), engine.newQObject(&storage));
}

QScriptValue ScriptedStorage::eval(const QString &program)
{
    const QScriptValue result = engine.evaluate(program);
    if (engine.hasUncaughtException()) {
        ADD_FAILURE() << str(program) << ": " << str(result.toString());
        // Clears the exception, or hasUncaughtException would stay true and fail every later eval.
        engine.clearExceptions();
    }
    return result;
}

} // namespace storagetest
