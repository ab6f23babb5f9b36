#include "startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace kesto {

namespace {

// The resident set of this process in kB, as the kernel counts it; 0 when unknown.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A file of /proc tells no size: read it whole rather than up to its end.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Watches for the first exposed window, then reports once the event loop has come round
// again: by then the window's first paint has been flushed to the screen.
class FirstWindowProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                m_seen = true;
                QTimer::singleShot(0, this, &FirstWindowProbe::report);
            }
        }
        return false;
    }

private:
    void report()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const long long cpuMicroseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL
            + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        std::fprintf(stderr, "kesto-first-window %lld %ld %lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, residentKilobytes(),
                     cpuMicroseconds);
        std::fflush(stderr);
        QCoreApplication::instance()->removeEventFilter(this);
    }

    bool m_seen = false;
};

} // namespace

void installStartupProbeIfAsked()
{
    if (qEnvironmentVariableIsEmpty("KESTO_STARTUP_PROBE"))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new FirstWindowProbe(app));
}

} // namespace kesto
