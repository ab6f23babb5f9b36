#include "ui/widgets/programmodule.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace kesto {

QObject *LoadProgramModule(const QString &fileName, QString *error)
{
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
    if (!instance && error)
        *error = loader.errorString();
    return instance;
}

} // namespace kesto
