#pragma once
// The methods a stored definition may name as event handlers.

#include "platform/core/visibility.h"
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

namespace folio {

// Which methods a definition may name as event handlers ("BeforePrint = Report1BeforePrint"). A definition
// travels like a document, so a name in it must never reach an arbitrary method of the window (a private
// slot of Qt, a destructor-like helper): only a method that its class registered here, for one event
// signature, can be called. A published handler property declares the signature it wants with
// Q_CLASSINFO("handler:<Property>", "<signature>"); the definition reader refuses any other name at once.
//
// The handler is looked up on the owners of the component whose event fires, nearest first.
class FOLIO_EXPORT THandlerRegistry
{
public:
    // Calls the method on Owner with one pointer per argument, in order.
    using TInvoker = std::function<void(QObject* Owner, void** Args)>;

    // Registers Name as a handler of Signature on objects of Class (and its subclasses).
    static void Add(const QMetaObject* Class, const QString& Name, const QString& Signature, TInvoker Call);

    // The owner of From that has a handler Name of exactly Signature, and how to call it; null when none.
    struct TFound
    {
        QObject* Owner = nullptr;
        const TInvoker* Call = nullptr;
    };
    static TFound Find(const QObject* From, const QString& Name, const QString& Signature);

    // Why Name is not a handler of Signature for Property of From ("BeforePrint names 'X', which is not a
    // handler of (TQRCustomReport*, bool&)"); empty when it is one.
    static QString Refusal(const QObject* From, const QString& Property, const QString& Name,
                           const QString& Signature);

    // The signature Property of Object's class declares for its handler (Q_CLASSINFO "handler:<Property>"),
    // empty when Property is no handler property.
    static QString DeclaredSignature(const QMetaObject* Class, const QByteArray& Property);

    // Calls the handler Name of Signature on the nearest owner of From; raises EPlatformError with the
    // refusal when there is none (a name set by code after loading, or an owner that changed since).
    static void Invoke(const QObject* From, const QString& Property, const QString& Name,
                       const QString& Signature, void** Args);
};

} // namespace folio
