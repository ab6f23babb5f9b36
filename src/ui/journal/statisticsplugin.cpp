// The statistics module's entry: the one object Qt's plugin loader finds in the module file.
#include "ui/journal/frmstatistics.h"
#include "ui/journal/statisticsmodule.h"

#include <QObject>

namespace kesto {

class StatisticsModulePlugin : public QObject, public StatisticsModuleInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTO_STATISTICS_MODULE_IID)
    Q_INTERFACES(kesto::StatisticsModuleInterface)

public:
    QWidget *createStatisticsWindow(Session &session, Platform &platform, const JournalQuery &scope) override
    {
        return new frmStatistics(session, platform, scope);
    }
    void setStatisticsScope(QWidget *window, const JournalQuery &scope) override
    {
        if (auto *statistics = qobject_cast<frmStatistics *>(window))
            statistics->setScope(scope);
    }
};

} // namespace kesto

#include "statisticsplugin.moc"
