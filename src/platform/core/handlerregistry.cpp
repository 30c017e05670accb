// Registered event handlers: found by owner class, name and exact signature.
#include "platform/core/handlerregistry.h"

#include "platform/core/component.h"
#include "platform/core/errors.h"

#include <QMetaClassInfo>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace folio {

namespace {

// One registration: the handler name, the exact signature text it accepts, the class whose objects
// (subclasses included) may own it, and the call. Find hands out a pointer to Call, so each entry
// is held by shared_ptr and the list only grows.
struct TEntry
{
    const QMetaObject* Class;
    QString Name;
    QString Signature;
    THandlerRegistry::TInvoker Call;
};

// Entries are never removed, so the invokers handed out stay valid; registration happens at start-up.
QList<std::shared_ptr<TEntry>>& Entries()
{
    static QList<std::shared_ptr<TEntry>> List;
    return List;
}

// Guards Entries for Add, Find and Names. Invoke runs the found call after Find has released the
// lock, so a handler may itself look up or register handlers without deadlocking on this
// non-recursive mutex.
QMutex& EntriesLock()
{
    static QMutex Lock;
    return Lock;
}

// The name of a component for messages: its name, else its class.
QString Describe(const QObject* O)
{
    const QString Name = O->objectName();
    return Name.isEmpty() ? QString::fromLatin1(O->metaObject()->className()) : Name;
}

} // namespace

// The duplicate test compares Class by pointer, Name without case and Signature exactly. The first
// registration's invoker is kept and every later one for the same triple is dropped.
void THandlerRegistry::Add(const QMetaObject* Class, const QString& Name, const QString& Signature,
                           TInvoker Call)
{
    QMutexLocker Lock(&EntriesLock());
    for (const auto& E : Entries())
        if (E->Class == Class && E->Name.compare(Name, Qt::CaseInsensitive) == 0 && E->Signature == Signature)
            return; // registered once per class, however often the registration runs
    Entries().append(std::make_shared<TEntry>(TEntry{Class, Name, Signature, std::move(Call)}));
}

// Walks the owners outward, starting at From's parent, so From itself is never searched. For each
// owner it scans every entry in registration order, so the nearest owner wins, and on one owner
// the earliest matching registration wins. Names match without case and signatures match exactly.
// A null From or an empty Name gives an empty TFound.
THandlerRegistry::TFound THandlerRegistry::Find(const QObject* From, const QString& Name,
                                                const QString& Signature)
{
    if (!From || Name.isEmpty())
        return {};
    QMutexLocker Lock(&EntriesLock());
    for (QObject* O = From->parent(); O; O = O->parent())
        for (const auto& E : Entries())
            if (E->Signature == Signature && E->Name.compare(Name, Qt::CaseInsensitive) == 0 &&
                O->metaObject()->inherits(E->Class))
                return {O, &E->Call};
    return {};
}

// Collects, nearest owner first, the names of Signature's handlers reachable from From, each once
// regardless of case; the first spelling met is the one kept.
QStringList THandlerRegistry::Names(const QObject* From, const QString& Signature)
{
    QStringList Result;
    if (!From)
        return Result;
    QMutexLocker Lock(&EntriesLock());
    for (QObject* O = From->parent(); O; O = O->parent())
        for (const auto& E : Entries())
            if (E->Signature == Signature && O->metaObject()->inherits(E->Class) &&
                !Result.contains(E->Name, Qt::CaseInsensitive))
                Result << E->Name;
    return Result;
}

QString THandlerRegistry::Refusal(const QObject* From, const QString& Property, const QString& Name,
                                  const QString& Signature)
{
    // An empty Name means no handler is set and is accepted. Otherwise the message is built only
    // when Find comes back without a call.
    if (Name.isEmpty() || Find(From, Name, Signature).Call)
        return QString();
    return QStringLiteral("%1 names '%2', which is not a handler of %3").arg(Property, Name, Signature);
}

QString THandlerRegistry::DeclaredSignature(const QMetaObject* Class, const QByteArray& Property)
{
    // Looks up the class info "handler:" + Property. indexOfClassInfo also searches the base
    // classes, so a subclass inherits a base's declaration unless it redeclares it.
    const int I = Class->indexOfClassInfo(QByteArray("handler:" + Property).constData());
    return I >= 0 ? QString::fromLatin1(Class->classInfo(I).value()) : QString();
}

void THandlerRegistry::Invoke(const QObject* From, const QString& Property, const QString& Name,
                              const QString& Signature, void** Args)
{
    // The invoker is used after Find's lock is released; it stays valid because entries are never
    // removed. The handler therefore runs without the lock held.
    const TFound F = Find(From, Name, Signature);
    if (!F.Call)
        throw EPlatformError(From ? Describe(From) : QString(), Refusal(From, Property, Name, Signature));
    (*F.Call)(F.Owner, Args);
}

} // namespace folio
