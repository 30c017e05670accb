#pragma once
// The class registry: creates components by the class name a stored definition gives.

#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace folio {

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

// Registers a class under its stored name ("TQRBand"); registering a name again replaces the factory.
FOLIO_EXPORT void RegisterClass(const QString& ClassName, TComponentFactory Factory);

template <class T> void RegisterClass(const QString& ClassName)
{
    RegisterClass(ClassName, [](TComponent* AOwner) -> TComponent* { return new T(AOwner); });
}

FOLIO_EXPORT bool IsClassRegistered(const QString& ClassName);
FOLIO_EXPORT QStringList RegisteredClasses();

// A new component of the registered class owned by AOwner, or null for an unknown class.
FOLIO_EXPORT TComponent* CreateComponent(const QString& ClassName, TComponent* AOwner);

// The stored class name of an object: its C++ class name without the namespace ("TQRBand").
FOLIO_EXPORT QString StoredClassName(const QObject* Object);
FOLIO_EXPORT QString StoredClassName(const QMetaObject* Class);

} // namespace folio
