// The statistics window linked into every UI test: the shell takes it from here instead of
// loading the statistics module's file from the program folder, which a test's temporary
// program folder does not hold.
#include "ui/journal/frmstatistics.h"
#include "ui/journal/statisticsmodule.h"

#include <QtGlobal>

namespace {

class BuiltInStatisticsModule : public kesto::StatisticsModuleInterface
{
public:
    QWidget *createStatisticsWindow(kesto::Session &session, kesto::Platform &platform,
                                    const kesto::JournalQuery &scope) override
    {
        return new kesto::frmStatistics(session, platform, scope);
    }
    void setStatisticsScope(QWidget *window, const kesto::JournalQuery &scope) override
    {
        if (auto *statistics = qobject_cast<kesto::frmStatistics *>(window))
            statistics->setScope(scope);
    }
};

void registerBuiltInStatisticsModule()
{
    static BuiltInStatisticsModule module;
    kesto::SetBuiltInStatisticsModule(&module);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerBuiltInStatisticsModule)
