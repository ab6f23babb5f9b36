// The browser windows linked into every UI test: the main window takes them from here instead
// of loading the browser module's file from the program folder, which a test's temporary
// program folder does not hold. tst_webmodule clears this to load real files.
#include "ui/web/webmodule.h"
#include "ui/web/webwindows.h"

#include <QtGlobal>

namespace {

class BuiltInWebModule : public kesto::WebModuleInterface
{
public:
    std::unique_ptr<kesto::WebWindowsInterface> createWebWindows(kesto::Session &session,
                                                                  kesto::BrowserHost &host) override
    {
        return kesto::MakeWebWindows(session, host);
    }
};

void registerBuiltInWebModule()
{
    static BuiltInWebModule module;
    kesto::SetBuiltInWebModule(&module);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerBuiltInWebModule)
