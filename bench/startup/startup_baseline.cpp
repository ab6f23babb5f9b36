// The start-up benchmark's baseline: a bare Qt window showing one button, with the one
// attribute Kesto must set before its application object exists (the embedded browser
// shares its GL context with the application's), and the same first-window probe.
#include "startupprobe.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    kesto::installStartupProbeIfAsked();
    QPushButton button(QStringLiteral("Continue...."));
    button.show();
    return app.exec();
}
