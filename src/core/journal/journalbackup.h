#pragma once
#include <QString>

namespace kesto {

class JournalStore;

struct BackupResult
{
    bool ok = false;
    QString error; // one or two sentences for the user when !ok
    // A restore: where the journal it replaced was kept.
    QString keptAside;
};

// Writes a consistent copy of the journal to a file of the user's choosing, by the database
// engine's online backup: a reading kept meanwhile is in the copy whole or not at all. A file
// already there is replaced only once the copy is whole.
BackupResult BackupJournal(JournalStore &store, const QString &path);

// Replaces the journal by a backup once the backup has passed the engine's integrity check and
// holds a journal of Kesto's (an older one is brought forward, one of a newer Kesto refused).
// The journal it replaces is first kept aside beside it, as journal.sqlite.replaced-<date>-<time>.
// A backup that fails a check changes nothing.
BackupResult RestoreJournal(JournalStore &store, const QString &backupPath);

} // namespace kesto
