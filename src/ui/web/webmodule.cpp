#include "ui/web/webmodule.h"

#include <QFileInfo>
#include <QPluginLoader>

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
    // The plugin loader opens the file to read it: a pipe in its place would hold it (and the
    // program) until something writes to it.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = fileName + QStringLiteral(" is not a file.");
        return nullptr;
    }
    // Qt reads the file's plugin data before it maps it, so a file that is not a Qt plugin,
    // or one cut short (which the dynamic loader would fault on), is refused without being
    // loaded. Every symbol is bound at load, so that a module that does not fit this program
    // fails here, with a message, and not at its first call. The library (and the instance)
    // stay loaded after the loader goes.
    QPluginLoader loader(fileName);
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject *instance = loader.instance();
    if (!instance) {
        if (error)
            *error = loader.errorString();
        return nullptr;
    }
    auto *module = qobject_cast<WebModuleInterface *>(instance);
    if (!module && error)
        *error = fileName + QStringLiteral(" is a Qt plugin, but not Kesto's browser module.");
    return module;
}

} // namespace kesto
