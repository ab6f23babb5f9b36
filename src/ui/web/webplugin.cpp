// The browser module's entry: the one object Qt's plugin loader finds in the module file.
#include "ui/web/webmodule.h"
#include "ui/web/webwindows.h"

#include <QObject>

namespace kesto {

class WebModulePlugin : public QObject, public WebModuleInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTO_WEB_MODULE_IID)
    Q_INTERFACES(kesto::WebModuleInterface)

public:
    std::unique_ptr<WebWindowsInterface> createWebWindows(Session &session, BrowserHost &host) override
    {
        return MakeWebWindows(session, host);
    }
};

} // namespace kesto

#include "webplugin.moc"
