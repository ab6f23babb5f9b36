#pragma once
#include <QDate>
#include <QString>

namespace kesto {

enum class MessageIcon { Information, Error, Question };
// YesNoDefaultNo: Yes and No with No the default (Enter and Esc answer No), for a question
// whose Yes destroys something.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo };
enum class MessageAnswer { Ok, Yes, No };

// Everything that touches the outside world and that a test must control. The program
// uses QtPlatform; tests use FakePlatform (tests/support). Nothing else calls these
// facilities directly.
class Platform
{
public:
    virtual ~Platform() = default;

    // Modal message box with the caption "Kesto". The text keeps its carriage returns
    // (code 13); only the real implementation turns them into visible line breaks.
    virtual MessageAnswer message(const QString &text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok)
        = 0;
    // Opens an address with the user's default handler.
    virtual void openAddress(const QString &address) = 0;
    // Blocks the user-interface thread for the given time.
    virtual void pause(int milliseconds) = 0;
    // A uniform fraction r with 0 <= r < 1.
    virtual float randomFraction() = 0;
    // Reseeds the random generator from the clock.
    virtual void reseedRandom() = 0;
    virtual QDate today() = 0;
    virtual bool internetConnected() = 0;
    // The folder that holds the program and its content (cards/, pic/, tarot.dll).
    virtual QString programFolder() = 0;
    // Per-user settings of this program: an empty text when the value is absent.
    virtual QString readSetting(const QString &section, const QString &key) = 0;
    virtual bool writeSetting(const QString &section, const QString &key, const QString &value) = 0;
    // Asks the user for a file to open; an empty text when the user cancels. A typed name is
    // given back even when no such file exists: the caller finds out when it opens it.
    virtual QString chooseFileToOpen(const QString &title, const QString &filter) = 0;
    // The same, starting in `startFolder` (the folder last used for the same kind of file); a
    // platform that cannot start elsewhere asks as above.
    virtual QString chooseFileToOpenIn(const QString &title, const QString &filter, const QString & /*startFolder*/)
    {
        return chooseFileToOpen(title, filter);
    }
    // Asks the user where to save a file, starting in the folder of `startPath` with its file
    // name offered; an empty text when the user cancels.
    virtual QString chooseFileToSave(const QString &title, const QString &filter, const QString &startPath) = 0;
    // Asks the user for a folder (the user's decks are imported from one); an empty text when
    // the user cancels, as from a platform that cannot ask.
    virtual QString chooseFolder(const QString &/*title*/) { return {}; }
    // The user's folder for documents (the home folder where there is none).
    virtual QString documentsFolder() = 0;
    // True when another copy of the program is already running.
    virtual bool anotherInstanceRunning() = 0;
    // Ends the process (after every window has been closed).
    virtual void endProcess() = 0;
    // Lets pending window messages run: repaints and user commands.
    virtual void yieldToEvents() = 0;
};

} // namespace kesto
