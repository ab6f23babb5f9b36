// Times a start of the kesto program from exec to its first window on screen (the mode
// screen), and its resident memory then, against a bare Qt window showing one button with
// the same GL-sharing attribute, both started the same way: as child processes on a private
// virtual X server, each with a fresh home for its settings, lock and journal, reporting
// through the first-window probe (KESTO_STARTUP_PROBE). The two programs start in turn, one
// after the other, so that other work on the machine falls on both alike; the medians are
// compared.
//
//   bench_startup [--runs N]   (N starts of each, after one unmeasured start of each)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Start
{
    double wallMs = 0;
    double cpuMs = 0;
    double residentMb = 0;
};

// A virtual X server on a free display, for as long as the object lives.
class VirtualDisplay
{
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // -displayfd 1: the server picks a free display and writes its number to stdout.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000))
            return false;
        QByteArray out;
        while (!out.contains('\n') && m_server.waitForReadyRead(10000))
            out += m_server.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_name = QStringLiteral(":") + QString::number(number);
        return true;
    }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Starts the program once and waits for its probe line; the program is then ended.
std::optional<Start> startOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProgram(program);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    const long long launched = monotonicNanoseconds();
    child.start();
    if (!child.waitForStarted(10000))
        return std::nullopt;
    std::optional<Start> result;
    QByteArray pending;
    while (!result && child.waitForReadyRead(20000)) {
        pending += child.readAllStandardError();
        qsizetype end;
        while (!result && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 4 || fields[0] != "kesto-first-window")
                continue;
            Start s;
            s.wallMs = double(fields[1].toLongLong() - launched) / 1e6;
            s.residentMb = double(fields[2].toLong()) / 1024.0;
            s.cpuMs = double(fields[3].toLongLong()) / 1e3;
            result = s;
        }
    }
    child.kill();
    child.waitForFinished(5000);
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series
{
    const char *label;
    QString program;
    std::vector<double> wall, cpu, resident;

    void add(const Start &s)
    {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        resident.push_back(s.residentMb);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 11;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args.at(i + 1).toInt());

    VirtualDisplay display;
    if (!display.start()) {
        std::printf("no virtual X server (Xvfb) could be started: nothing measured\n");
        return 0;
    }

    // A fresh home for each program: its settings, its lock and its journal, away from the
    // user's and from a copy that may be running. The runtime folder must be private.
    QTemporaryDir home;
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("KESTO_STARTUP_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));

    Series series[] = {
        {"bare window, one button", QStringLiteral(KESTO_STARTUP_BASELINE), {}, {}, {}},
        {"kesto, mode screen", QStringLiteral(KESTO_PROGRAM), {}, {}, {}},
    };
    // One start of each unmeasured: it fills the file cache, and Kesto's first start writes
    // its first settings.
    for (Series &s : series) {
        if (!startOnce(s.program, environment)) {
            std::printf("%s did not show a window: nothing measured\n", qPrintable(s.program));
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (Series &s : series) {
            const std::optional<Start> start = startOnce(s.program, environment);
            if (!start) {
                std::printf("%s did not show a window: nothing measured\n", qPrintable(s.program));
                return 1;
            }
            s.add(*start);
        }
    }

    const Series &base = series[0];
    const double baseWall = median(base.wall);
    const double baseCpu = median(base.cpu);
    const double baseResident = median(base.resident);
    std::printf("start to first window shown, median of %d starts on a virtual X server\n", runs);
    std::printf("%-28s %9s %9s %9s %11s %10s %10s\n", "", "wall ms", "CPU ms", "RSS MB", "wall ratio", "CPU ratio",
                "RSS ratio");
    for (const Series &s : series) {
        const double wall = median(s.wall);
        const double cpu = median(s.cpu);
        const double resident = median(s.resident);
        std::printf("%-28s %9.1f %9.1f %9.1f %11.2f %10.2f %10.2f\n", s.label, wall, cpu, resident, wall / baseWall,
                    cpu / baseCpu, resident / baseResident);
    }
    const double ratio = median(series[1].wall) / baseWall;
    std::printf("target: Kesto's start at most 1.15 x the bare window's %s\n", ratio <= 1.15 ? "(met)" : "(MISSED)");
    return 0;
}
