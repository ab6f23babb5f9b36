#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kesto::test {

// Runs a command-line tool (pdftotext, pdfinfo, ...) and gives what it printed; empty when it
// could not run, took longer than 30 s or failed.
inline QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace kesto::test
