// Start-up milestones of the editor for the start-up benchmark
// (bench/editor_startup.py): one line each under the logging category
// "editor.startup" (info, off unless QT_LOGGING_RULES enables it), carrying
// the monotonic clock in milliseconds, which the benchmark compares with its
// own clock at the program's launch. Each name is logged once per process.
#ifndef STARTUPLOG_H
#define STARTUPLOG_H

#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <ctime>

inline const QLoggingCategory &lcStartup()
{
    static const QLoggingCategory category("editor.startup", QtWarningMsg);
    return category;
}

// GUI thread only (the milestones are reached there).
inline void startupMilestone(const char *what)
{
    static QSet<QString> seen;
    if (!lcStartup().isInfoEnabled() || seen.contains(QLatin1String(what)))
        return;
    seen.insert(QLatin1String(what));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    qCInfo(lcStartup, "milestone %s at %lld ms", what, ms);
}

#endif
