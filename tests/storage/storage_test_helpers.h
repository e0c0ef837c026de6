// Shared pieces of the storage object's tests: files made and read byte for
// byte, and a script engine with the storage published as the interface sees it.
#ifndef STORAGE_TEST_HELPERS_H
#define STORAGE_TEST_HELPERS_H

#include "storage/cvgstorage.h"

#include <QByteArray>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

#include <string>

namespace storagetest {

// Makes missing parent folders; fails the running test on any error.
void writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes; an empty array (and a test failure) when it cannot be read.
QByteArray readFile(const QString &path);

inline std::string str(const QString &text)
{
    return text.toStdString();
}

// The storage published as "storage" in a script engine of its own.
class ScriptedStorage
{
public:
    ScriptedStorage();

    CVGStorage storage;
    QScriptEngine engine;

    // Evaluates the program; a script exception fails the running test and
    // comes back as its message.
    QScriptValue eval(const QString &program);
};

} // namespace storagetest

#endif // STORAGE_TEST_HELPERS_H
