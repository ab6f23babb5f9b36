/*
 * Tests importing a folder of card pictures as a deck, along with the store that keeps imported
 * decks. Each test builds a temporary source folder from the program's built card pictures or from
 * crafted bad files. It then runs SurveyDeckFolder to map file names to cards and report bad
 * files, and DeckStore::import to copy the mapped pictures into the store's decks folder. The
 * checks cover the survey's problems and mapping, the pictures and files an import leaves behind,
 * and how the store lists, renames, activates and removes decks. Every test needs the built
 * pictures; without them the whole run is skipped.
 */
#include "core/decks/deckpictures.h"
#include "core/decks/deckstore.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/layouts.h"
#include "deckfixtures.h"
#include "fakeplatform.h"
#include "fifowatch.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// The major arcana in their usual order, as the catalogue names them.
const QStringList kTraditionalMajors = {
    u"The Fool"_s,       u"The Magician"_s, u"The High Priestess"_s, u"The Empress"_s, u"The Emperor"_s,
    u"The Hierophant"_s, u"The Lovers"_s,   u"The Chariot"_s,        u"Strength"_s,    u"The Hermit"_s,
    u"Wheel Fortune"_s,  u"Justice"_s,      u"The Hanged Man"_s,     u"Death"_s,       u"Temperance"_s,
    u"The Devil"_s,      u"The Tower"_s,    u"The Star"_s,           u"The Moon"_s,    u"The Sun"_s,
    u"Judgement"_s,      u"The World"_s,
};
// The order of suits and ranks sets the numbered scheme: card s * 14 + r of the minors comes after
// the 22 majors.
const QStringList kSuits = {u"Wands"_s, u"Cups"_s, u"Swords"_s, u"Pentacles"_s};
const QStringList kRanks = {u"Ace"_s,   u"Two"_s,  u"Three"_s, u"Four"_s, u"Five"_s,   u"Six"_s,   u"Seven"_s,
                            u"Eight"_s, u"Nine"_s, u"Ten"_s,   u"Page"_s, u"Knight"_s, u"Queen"_s, u"King"_s};

// Finds a card by its exact catalogue name with a linear scan; -1 when no card has that name.
CardId cardNamed(const QString &name)
{
    for (CardId id = 0; id < kCardCount; ++id) {
        if (CardName(id) == name)
            return id;
    }
    return -1;
}

// Three ways a deck's files can be named, one row each in schemes_data.
enum class Scheme { Numbers, Names, SuitsAndRanks };

// The file name a scheme gives each card, worked out from the catalogue's names.
QHash<CardId, QString> schemeNames(Scheme scheme)
{
    QHash<CardId, QString> names;
    // Other suit names in the same order as kSuits, so index s picks the synonym of suit s.
    const QStringList synonyms = {u"rods"_s, u"chalices"_s, u"blades"_s, u"coins"_s};
    // Court names for ranks 10 to 13 (Page, Knight, Queen, King), in that order.
    const QStringList courts = {u"princess"_s, u"prince"_s, u"queen"_s, u"king"_s};
    for (int n = 0; n < kTraditionalMajors.size(); ++n) {
        const CardId id = cardNamed(kTraditionalMajors[n]);
        QString name;
        switch (scheme) {
        case Scheme::Numbers:
            // Pads to two digits, so major 5 becomes "05.jpg" and 21 stays "21.jpg".
            name = u"%1.jpg"_s.arg(n, 2, 10, QChar(u'0'));
            break;
        case Scheme::Names:
            name = QString(kTraditionalMajors[n]).remove(u' ') + u".png"_s; // "TheHangedMan.png"
            break;
        case Scheme::SuitsAndRanks:
            // Majors get a "maj" prefix, so major 13 becomes "maj13.jpg".
            name = u"maj%1.jpg"_s.arg(n, 2, 10, QChar(u'0'));
            break;
        }
        names.insert(id, name);
    }
    for (int s = 0; s < kSuits.size(); ++s) {
        for (int r = 0; r < kRanks.size(); ++r) {
            const CardId id = cardNamed(kRanks[r] + u" of "_s + kSuits[s]);
            QString name;
            switch (scheme) {
            case Scheme::Numbers:
                // Minors carry on after the 22 majors: the Ace of Cups (s = 1, r = 0) is 22 + 14 +
                // 0 = "36.jpg" and the King of Pentacles is 22 + 42 + 13 = "77.jpg".
                name = u"%1.jpg"_s.arg(22 + s * 14 + r);
                break;
            case Scheme::Names:
                name = kRanks[r] + u" of "_s + kSuits[s] + u".jpg"_s;
                break;
            case Scheme::SuitsAndRanks:
                // Pip cards get the synonym and a two-digit rank, so the Ace of Wands is
                // "rods01.jpg". Courts get the synonym and a court name, so the Page of Cups (r =
                // 10) is "chalices_princess.jpg". The first arg fills %1 and the chained arg fills
                // %2.
                name = r < 10 ? u"%1%2.jpg"_s.arg(synonyms[s]).arg(r + 1, 2, 10, QChar(u'0'))
                              : u"%1_%2.jpg"_s.arg(synonyms[s], courts[r - 10]);
                break;
            }
            names.insert(id, name);
        }
    }
    return names;
}

// Creates or truncates the file and writes the bytes. A failed open records the failure and
// returns from this helper only.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    // lstat looks at a symbolic link itself rather than its target. The mask keeps only the
    // permission bits, so a private folder reads as 0700. mode_t(-1) signals a path that could not
    // be examined.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are counted too, so stray dot files, fifos or dangling links left
    // behind show up in the comparisons. Names are sorted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A folder of the 22 major arcana under their numbers, from the built pictures.
void writeMajors(const QString &folder)
{
    // Names the copies m00.jpg to m21.jpg by major number, a scheme the survey maps to the majors.
    for (int n = 0; n < kMajorArcanaCount; ++n)
        QVERIFY(QFile::copy(BuiltCardPath(MajorByNumber(n)), folder + u"/m%1.jpg"_s.arg(n, 2, 10, QChar(u'0'))));
}

} // namespace

// Each test gets fresh settings from init(); builtCards is filled once in initTestCase.
class tst_DeckImport : public QObject
{
    Q_OBJECT

private:
    // Stands in for the platform: the settings the store persists its active deck in, and the
    // program folder of the built-in pictures.
    FakePlatform platform;
    // Indexed by card id, so the index NearestPicture returns is the id of the card a picture
    // shows.
    QList<QImage> builtCards;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of this class.
        if (BuiltCardPath(0).isEmpty() || BuiltCardPicture(0).isNull())
            QSKIP("the built card pictures are not at hand (KESTO_PROGRAM_DIR)");
        for (CardId id = 0; id < kCardCount; ++id)
            builtCards.append(BuiltCardPicture(id));
    }

    void init()
    {
        // Clears settings so an active deck chosen by one test cannot carry into the next.
        platform.settings.clear();
        // The built-in picture folder; a store with no usable active deck reports this folder.
        platform.folder = qEnvironmentVariable("KESTO_PROGRAM_DIR");
    }

    // Folders of the program's own pictures in three naming schemes are mapped whole and
    // imported; each card of the deck shows its own picture, at the card's size at every scale.
    void schemes_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("numbered 00 to 77") << int(Scheme::Numbers);
        QTest::newRow("names") << int(Scheme::Names);
        QTest::newRow("suits and ranks with synonyms") << int(Scheme::SuitsAndRanks);
    }

    void schemes()
    {
        QFETCH(int, scheme);
        QTemporaryDir source, data;
        const auto names = schemeNames(Scheme(scheme));
        QCOMPARE(names.size(), kCardCount);
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const QString target = source.filePath(it.value());
            // A .png name gets PNG data, re-encoded from the scale-4 picture. Other names get a
            // byte copy of the scale-4 built file, so the import has to shrink each source.
            if (target.endsWith(u".png"_s))
                QVERIFY(BuiltCardPicture(it.key(), 4).save(target, "PNG"));
            else
                QVERIFY(QFile::copy(BuiltCardPath(it.key(), 4), target));
        }
        // Card 5's picture serves as the back, so the imported back can later be recognised as
        // card 5.
        QVERIFY(QFile::copy(BuiltCardPath(5), source.filePath(u"CardBack.jpg"_s)));

        // A problem-free survey is expected; on failure the first bad file's name is printed.
        const DeckSurvey survey = SurveyDeckFolder(source.path());
        QVERIFY2(survey.problems.isEmpty(), qPrintable(survey.problems.value(0).file));
        QCOMPARE(survey.mapping.missing(), QList<CardId>());
        QCOMPARE(survey.mapping.unmapped, QStringList());
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            QCOMPARE(survey.mapping.files[it.key()], it.value());

        DeckStore store(platform, data.path());
        int calls = 0;
        // The progress callback counts its calls and always lets the import go on, since done
        // never exceeds total.
        const DeckImportResult result
            = store.import(u"My deck"_s, source.path(), survey.mapping, [&](int done, int total) {
                  ++calls;
                  return done <= total;
              });
        QVERIFY2(result.ok, qPrintable(result.message));
        // There is one more progress call than there are cards; this folder also has a back.
        QCOMPARE(calls, kCardCount + 1);
        const QString folder = store.pictureFolder(result.deckId);
        // An imported deck lives in a folder of its own, not in the built-in picture folder.
        QVERIFY(folder != platform.folder);
        for (CardId id = 0; id < kCardCount; ++id) {
            const QString plain = CardPicturePath(folder, id);
            const QImage picture = ReadPictureFile(plain);
            QCOMPARE(picture.size(), kCardPictureSize);
            QCOMPARE(ReadPictureFile(ScaledPicturePath(plain, 2)).size(), kCardPictureSize * 2);
            QCOMPARE(ReadPictureFile(ScaledPicturePath(plain, 4)).size(), kCardPictureSize * 4);
            // Each plain picture must look most like the card it was mapped to, which shows no two
            // cards were swapped in the mapping or the copy.
            QCOMPARE(NearestPicture(picture, builtCards), id);
        }
        const QImage back = ReadPictureFile(store.backPicturePath(result.deckId));
        QCOMPARE(back.size(), kCardBackPictureSize);
        QCOMPARE(NearestPicture(back, builtCards), 5);
        // The source folder is only read.
        QCOMPARE(entries(source.path()).size(), kCardCount + 1);
    }

    // Whatever a folder holds, the survey names each bad file and why, waits on nothing and
    // leaves every sound picture mapped.
    void hostileFolder()
    {
        QTemporaryDir source;
        writeMajors(source.path());
        const QString dir = source.path() + u'/';
        // The built picture of card 57 serves as a sound picture; w02 gets its first half, and
        // the-fool.jpg and w08 get it whole.
        const QByteArray sound = readBytes(BuiltCardPath(57));
        writeBytes(dir + u"w01.jpg"_s, "This is a letter, not a picture.\n");
        writeBytes(dir + u"w02.jpg"_s, sound.left(sound.size() / 2));
        writeBytes(dir + u"w03.png"_s, PngClaimingSize(100000, 100000));
        writeBytes(dir + u"w04.jpg"_s, QByteArray());
        FifoWatch fifos;
        QVERIFY(fifos.make(dir + u"w05.jpg"_s));
        // QFile::link takes the target first: w06 points to itself, and w07 points into a folder
        // that does not exist.
        QVERIFY(QFile::link(dir + u"w06.jpg"_s, dir + u"w06.jpg"_s)); // a link to itself
        QVERIFY(QFile::link(dir + u"nowhere/w07.jpg"_s, dir + u"w07.jpg"_s));
        writeBytes(dir + u"w08.jpg"_s, sound);
        QVERIFY(::chmod(QFile::encodeName(dir + u"w08.jpg"_s).constData(), 0) == 0);
        // 16000 × 12504 is 200,064,000 pixels, sound but far larger than a deck needs.
        writeBytes(dir + u"c01.jpg"_s, UniformGreyJpeg(16000, 12504)); // 200 megapixels
        writeBytes(dir + u"the-fool.jpg"_s, sound); // the Fool again
        writeBytes(dir + u"notes.txt"_s, "a note");
        QDir(source.path()).mkdir(u"w09.jpg"_s); // a folder is no file

        const DeckSurvey survey = SurveyDeckFolder(source.path());
        QHash<QString, QString> problems;
        for (const DeckFileProblem &problem : survey.problems)
            problems.insert(problem.file, problem.problem);
        QCOMPARE(problems.value(u"w01.jpg"_s), u"is not a picture"_s);
        QCOMPARE(problems.value(u"w02.jpg"_s), u"is cut short"_s);
        QVERIFY2(problems.value(u"w03.png"_s).startsWith(u"is too large to read"_s),
                 qPrintable(problems.value(u"w03.png"_s)));
        QCOMPARE(problems.value(u"w04.jpg"_s), u"is empty"_s);
        for (const QString &other : {u"w05.jpg"_s, u"w06.jpg"_s, u"w07.jpg"_s})
            QVERIFY2(problems.value(other).startsWith(u"is not a regular file"_s), qPrintable(other));
        // Root reads files whatever their mode, so the unreadable case is only checked for other
        // users.
        if (::geteuid() != 0)
            QCOMPARE(problems.value(u"w08.jpg"_s), u"cannot be read"_s);
        QVERIFY(!problems.contains(u"c01.jpg"_s));
        // The huge but sound photo is mapped, to the card the name c01 gives.
        QCOMPARE(survey.mapping.files[57], u"c01.jpg"_s);
        // m00.jpg sorts before the-fool.jpg, so it keeps the Fool and the later file is the
        // duplicate.
        QCOMPARE(survey.mapping.duplicates, QStringList{u"the-fool.jpg"_s});
        QCOMPARE(survey.mapping.unmapped, QStringList{u"notes.txt"_s});
        for (int n = 0; n < kMajorArcanaCount; ++n)
            QVERIFY(!survey.mapping.files[MajorByNumber(n)].isEmpty());
        // Expects that nothing opened the fifo, so the survey never waited on it.
        QCOMPARE(fifos.unblocked(), 0);

        // The huge photo is decoded at the size a deck needs, no larger.
        const BoundedPicture photo = ReadPictureBounded(dir + u"c01.jpg"_s, kCardPictureSize * 4);
        QVERIFY2(photo.problem.isEmpty(), qPrintable(photo.problem));
        QVERIFY(photo.image.width() <= kCardPictureSize.width() * 4);
        QVERIFY(photo.image.height() <= kCardPictureSize.height() * 4);
        // The PNG whose header claims 100000 × 100000 is refused by the bounded reader as well.
        QVERIFY(!ReadPictureBounded(dir + u"w03.png"_s, kCardPictureSize * 4).problem.isEmpty());
    }

    void wholeFolders_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("note");
        // An empty folder gives this note; a full folder of unrecognised files gives none.
        QTest::newRow("empty folder") << 0 << u"The folder holds no files."_s;
        QTest::newRow("10,000 files") << 10000 << QString();
    }

    void wholeFolders()
    {
        QFETCH(int, files);
        QFETCH(QString, note);
        QTemporaryDir source;
        // Every file is empty and named scan-N.jpg; the checks expect all of them unmapped.
        for (int i = 0; i < files; ++i)
            writeBytes(source.filePath(u"scan-%1.jpg"_s.arg(i)), QByteArray());
        const DeckSurvey survey = SurveyDeckFolder(source.path());
        QCOMPARE(survey.note, note);
        QCOMPARE(survey.mapping.unmapped.size(), files);
        QCOMPARE(survey.mapping.mappedCount(), 0);
    }

    // A cancelled import and one whose picture went bad after the survey leave nothing in the
    // decks folder; a majors-only deck is written with its 22 cards.
    void importIsWholeOrNothing()
    {
        QTemporaryDir source, data;
        writeMajors(source.path());
        const DeckSurvey survey = SurveyDeckFolder(source.path());
        QVERIFY(survey.mapping.majorsOnly());
        DeckStore store(platform, data.path());

        DeckImportResult result
            = store.import(u"Cancelled"_s, source.path(), survey.mapping, [](int done, int) { return done < 10; });
        QVERIFY(!result.ok);
        QVERIFY(result.cancelled);
        QCOMPARE(entries(store.folder()), QStringList());

        // The file goes bad after the survey, and the old mapping is still used, so the import
        // meets it only while copying.
        writeBytes(source.filePath(u"m13.jpg"_s), "gone bad");
        result = store.import(u"Failed"_s, source.path(), survey.mapping);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(u"Death, m13.jpg, is not a picture"_s), qPrintable(result.message));
        QCOMPARE(entries(store.folder()), QStringList());
        QVERIFY(store.decks().isEmpty());

        // QFile::copy does not overwrite an existing file, so the bad one is removed first. Card
        // 0's picture stands in for Death; content is not checked against the card here.
        QVERIFY(QFile::remove(source.filePath(u"m13.jpg"_s)));
        QVERIFY(QFile::copy(BuiltCardPath(0), source.filePath(u"m13.jpg"_s)));
        result = store.import(u"Majors"_s, source.path(), survey.mapping);
        QVERIFY2(result.ok, qPrintable(result.message));
        const auto info = store.deck(result.deckId);
        QVERIFY(info);
        QVERIFY(info->majorsOnly);
        QVERIFY(!info->hasBack);
        // A majors-only deck holds cards 0 to 21 and no card 22.
        QVERIFY(store.hasCard(result.deckId, 21));
        QVERIFY(!store.hasCard(result.deckId, 22));
        QVERIFY(store.backPicturePath(result.deckId).isEmpty());
        QCOMPARE(entries(store.folder()), QStringList{result.deckId});

        // The files are the user's alone, and the manifest tells where each card came from.
        QCOMPARE(modeOf(store.folder()), mode_t(0700));
        QCOMPARE(modeOf(store.folder() + u'/' + result.deckId), mode_t(0700));
        QCOMPARE(modeOf(CardPicturePath(store.pictureFolder(result.deckId), 0)), mode_t(0600));
        const QJsonObject manifest
            = QJsonDocument::fromJson(readBytes(store.folder() + u'/' + result.deckId + u"/manifest.json"_s)).object();
        QCOMPARE(manifest.value(u"name"_s).toString(), u"Majors"_s);
        // The manifest records the source as an absolute path.
        QCOMPARE(manifest.value(u"source"_s).toString(), QDir(source.path()).absolutePath());
        QCOMPARE(manifest.value(u"cards"_s).toArray().size(), kMajorArcanaCount);
        QVERIFY(!manifest.value(u"created"_s).toString().isEmpty());
    }

    // Rename, choose and delete; a chosen deck that disappears gives the built-in deck with one
    // note; a decks folder that is a symbolic link is never written through.
    void storeKeepsDecks()
    {
        QTemporaryDir source, data;
        writeMajors(source.path());
        DeckStore store(platform, data.path());
        const DeckMapping mapping = SurveyDeckFolder(source.path()).mapping;
        const QString first = store.import(u"Beta"_s, source.path(), mapping).deckId;
        const QString second = store.import(u"Alpha"_s, source.path(), mapping).deckId;
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QCOMPARE(store.decks().size(), 2);
        // Decks are listed by name, so Alpha comes before Beta though it was imported second.
        QCOMPARE(store.decks().first().name, u"Alpha"_s);

        // Surrounding spaces are trimmed, and the new name sorts first.
        QVERIFY(store.rename(first, u"  Aardvark "_s));
        QCOMPARE(store.decks().first().name, u"Aardvark"_s);
        QString error;
        QVERIFY(!store.rename(first, u"   "_s, &error));
        QCOMPARE(error, u"The deck needs a name."_s);

        QCOMPARE(store.activeId(), QString());
        QCOMPARE(store.pictureFolder(QString()), platform.folder);
        QVERIFY(store.setActive(second));
        // The choice is persisted through the platform's settings, so a new store on the same
        // settings reads it back.
        QCOMPARE(DeckStore(platform, data.path()).activeId(), second);
        QVERIFY(!store.setActive(u"deck-none"_s));
        // Removing the active deck clears the active choice.
        QVERIFY(store.remove(second));
        QCOMPARE(store.activeId(), QString());
        QCOMPARE(store.decks().size(), 1);

        // Removed behind Kesto's back: the built-in deck, said once.
        QVERIFY(store.setActive(first));
        // The deck's folder is deleted outside the store; the store is expected to notice on its
        // next read.
        QVERIFY(QDir(store.folder() + u'/' + first).removeRecursively());
        QCOMPARE(store.activeId(), QString());
        // The note is given once: the second takeNote is empty.
        QVERIFY(!store.takeNote().isEmpty());
        QCOMPARE(store.activeId(), QString());
        QVERIFY(store.takeNote().isEmpty());
        QCOMPARE(store.pictureFolder(first), platform.folder);
        // A planted setting never becomes a path outside the decks folder.
        platform.settings.insert(u"Decks/Active"_s, u"../../etc"_s);
        // A planted value with path parts is ignored, and nothing is created in the decks folder.
        QCOMPARE(store.activeId(), QString());
        QCOMPARE(entries(store.folder()), QStringList());

        QTemporaryDir elsewhere, linked;
        // The link stands where the store's decks folder goes, at "decks" under the path the store
        // is given, and points to another temporary folder.
        QVERIFY(QFile::link(elsewhere.path(), linked.filePath(u"decks"_s)));
        DeckStore throughLink(platform, linked.path());
        const DeckImportResult refused = throughLink.import(u"Linked"_s, source.path(), mapping);
        QVERIFY(!refused.ok);
        QVERIFY(refused.message.contains(u"symbolic link"_s));
        QCOMPARE(entries(elsewhere.path()), QStringList());
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DeckImport)
#include "tst_deckimport.moc"
