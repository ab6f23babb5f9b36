/*
 * Hands out the statistics module, preferring one set with SetBuiltInStatisticsModule; otherwise
 * it loads the file through LoadProgramModule and checks that the loaded object carries the
 * statistics interface.
 */
#include "ui/journal/statisticsmodule.h"
#include "ui/widgets/programmodule.h"

#include <QObject>

#ifndef KESTO_STATISTICS_MODULE_FILE
#error "the build names the statistics module's file in KESTO_STATISTICS_MODULE_FILE"
#endif

namespace kesto {

namespace {
// Constant-initialised, so that a module registered before main() is never overwritten.
StatisticsModuleInterface *builtInModule = nullptr;
} // namespace

QString StatisticsModulePath(const QString &programFolder)
{
    // KESTO_STATISTICS_MODULE_FILE is a string literal, so the build's file name is joined into
    // the path at compile time.
    return programFolder + QStringLiteral("/plugins/" KESTO_STATISTICS_MODULE_FILE);
}

void SetBuiltInStatisticsModule(StatisticsModuleInterface *module) { builtInModule = module; }

StatisticsModuleInterface *LoadStatisticsModule(const QString &fileName, QString *error)
{
    if (builtInModule)
        return builtInModule;
    QObject *instance = LoadProgramModule(fileName, error);
    if (!instance)
        return nullptr;
    // A Qt plugin of any other kind casts to null here.
    auto *module = qobject_cast<StatisticsModuleInterface *>(instance);
    if (!module && error)
        *error = fileName + QStringLiteral(" is a Qt plugin, but not Kesto's statistics module.");
    return module;
}

} // namespace kesto
