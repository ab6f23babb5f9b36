#pragma once
#include <QString>

class QObject;

namespace kesto {

// Loads one of the program's modules (a Qt plugin in the program folder's plugins/) and gives
// its root object, or null with a sentence fit for the user in `error` when the file is
// missing, is not a regular file, is not a Qt plugin, or cannot be loaded with the program. A
// damaged file never brings the program down. The module stays loaded for the life of the
// program: its windows may outlive any one caller.
QObject *LoadProgramModule(const QString &fileName, QString *error);

} // namespace kesto
