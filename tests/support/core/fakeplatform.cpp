/*
 * Implements the scripted test platform. Each call records what the program asked in public fields
 * and answers from queues that a test fills beforehand. Yes/No answers and fractions are taken
 * from the front, so tests must queue them in the order the program asks.
 */
#include "fakeplatform.h"
#include <QCoreApplication>
#include <cmath>

namespace kesto::test {

MessageAnswer FakePlatform::message(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    Message m{text, icon, buttons};
    messages.append(m);
    if (onMessage)
        onMessage(m);
    // Only Yes/No questions use up a scripted answer; any other button set answers Ok and leaves
    // the queue alone.
    if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo) {
        if (answers.empty())
            return MessageAnswer::No;
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return MessageAnswer::Ok;
}

float FakePlatform::randomFraction()
{
    // This is counted before the empty check, so fractionsServed includes fallback values.
    ++fractionsServed;
    if (fractions.empty()) {
        ++fallbackStep;
        // Step 1 gives 0.618…; step 2 gives 1.236…, whose fractional part is 0.236…, so each
        // result stays in [0, 1).
        const double walk = fallbackStep * 0.6180339887498949;
        return float(walk - std::floor(walk));
    }
    const float f = fractions.front();
    fractions.pop_front();
    return f;
}

QString FakePlatform::readSetting(const QString &section, const QString &key)
{
    // Section "A" with key "b" is looked up as "A/b", matching writeSetting.
    return settings.value(section + QLatin1Char('/') + key);
}

bool FakePlatform::writeSetting(const QString &section, const QString &key, const QString &value)
{
    // A refused write leaves the stored map untouched.
    if (failSettingWrites)
        return false;
    settings.insert(section + QLatin1Char('/') + key, value);
    return true;
}

QString FakePlatform::chooseFileToOpen(const QString &title, const QString &)
{
    chosenFileTitles.append(title);
    return fileToOpen;
}

void FakePlatform::yieldToEvents()
{
    ++yields;
    if (onYield)
        onYield();
    // This is off by default, so a yield only counts and runs the hook.
    if (processEventsOnYield)
        QCoreApplication::processEvents();
}

void FakePlatform::queueFractions(std::initializer_list<float> values)
{
    // These are added behind any fractions still queued, not in their place.
    fractions.insert(fractions.end(), values.begin(), values.end());
}

void FakePlatform::queueFractions(const QList<float> &values)
{
    fractions.insert(fractions.end(), values.begin(), values.end());
}

QStringList FakePlatform::messageTexts() const
{
    QStringList texts;
    for (const Message &m : messages)
        texts.append(m.text);
    return texts;
}

} // namespace kesto::test
