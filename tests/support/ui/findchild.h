#pragma once
// A named control of a window, as a test reaches it: by its object name, the way a user's
// tools see it, never through the window's own members.
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace kesto::test {

// The first descendant of parent of type T named name. A missing control is a fault of the
// window under test, so the test stops at once, naming it, rather than crashing later on a
// null pointer.
template<class T>
T *child(const QObject *parent, const QString &name)
{
    T *found = parent ? parent->findChild<T *>(name) : nullptr;
    if (!found)
        qFatal("no child %s of type %s under %s", qPrintable(name), T::staticMetaObject.className(),
               parent ? qPrintable(parent->objectName()) : "a null parent");
    return found;
}

template<class T>
T *child(const QObject *parent, const char *name)
{
    return child<T>(parent, QString::fromLatin1(name));
}

// Element index of a control array: p_0, p_1, ... for the array p.
template<class T>
T *child(const QObject *parent, const char *array, qsizetype index)
{
    return child<T>(parent, QString::fromLatin1(array) + QLatin1Char('_') + QString::number(index));
}

// The elements of a control array present now, in index order: array_0, array_1, ... up to
// the first one missing.
template<class T>
QList<T *> controlArray(const QObject *parent, const char *array)
{
    QList<T *> found;
    const QString prefix = QString::fromLatin1(array) + QLatin1Char('_');
    while (T *next = parent->findChild<T *>(prefix + QString::number(found.size())))
        found.append(next);
    return found;
}

} // namespace kesto::test
