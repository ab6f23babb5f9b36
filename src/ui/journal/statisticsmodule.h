#pragma once
#include <QString>
#include <QtPlugin>

class QWidget;

namespace kesto {

class Platform;
struct JournalQuery;
struct Session;

// The journal's statistics window as the rest of the program drives it. It is built on Qt
// Charts, whose libraries (and the OpenGL ones they pull in) would otherwise be loaded at every
// start, so it lives in a module of its own that the program loads the first time the window is
// wanted (see LoadStatisticsModule).
class StatisticsModuleInterface
{
public:
    virtual ~StatisticsModuleInterface() = default;
    // A new statistics window over the readings of `scope`, not yet shown; its owner deletes it.
    virtual QWidget *createStatisticsWindow(Session &session, Platform &platform, const JournalQuery &scope) = 0;
    // Points a window made here at other readings, and counts them again.
    virtual void setStatisticsScope(QWidget *window, const JournalQuery &scope) = 0;
};

// The statistics module's file, as the build names it, in the program folder's plugins/.
QString StatisticsModulePath(const QString &programFolder);

// Loads the statistics module from a file, as LoadProgramModule loads any of the program's
// modules; null, with a sentence fit for the user in `error`, when it cannot.
StatisticsModuleInterface *LoadStatisticsModule(const QString &fileName, QString *error);

// A module built into the program itself (the tests link it in); while one is set,
// LoadStatisticsModule returns it and reads no file. Null clears it.
void SetBuiltInStatisticsModule(StatisticsModuleInterface *module);

} // namespace kesto

#define KESTO_STATISTICS_MODULE_IID "org.kesto.Kesto.StatisticsModule/1"
Q_DECLARE_INTERFACE(kesto::StatisticsModuleInterface, KESTO_STATISTICS_MODULE_IID)
