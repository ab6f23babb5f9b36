/*
 * Finds the browser module: one set through SetBuiltInWebModule is returned first and no file is
 * read; otherwise LoadProgramModule loads the file, and its root object must implement
 * WebModuleInterface.
 */
#include "ui/web/webmodule.h"
#include "ui/widgets/programmodule.h"

#include <QObject>

#ifndef KESTO_WEB_MODULE_FILE
#error "the build names the browser module's file in KESTO_WEB_MODULE_FILE"
#endif

namespace kesto {

namespace {
// Constant-initialised, so that a module registered before main() is never overwritten.
WebModuleInterface *builtInModule = nullptr;
} // namespace

QString WebModulePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/plugins/" KESTO_WEB_MODULE_FILE);
}

void SetBuiltInWebModule(WebModuleInterface *module) { builtInModule = module; }

WebModuleInterface *LoadWebModule(const QString &fileName, QString *error)
{
    if (builtInModule)
        return builtInModule;
    QObject *instance = LoadProgramModule(fileName, error);
    if (!instance)
        return nullptr;
    // A plugin of another kind gives null, and the caller's error, when one is passed, names the
    // file.
    auto *module = qobject_cast<WebModuleInterface *>(instance);
    if (!module && error)
        *error = fileName + QStringLiteral(" is a Qt plugin, but not Kesto's browser module.");
    return module;
}

} // namespace kesto
