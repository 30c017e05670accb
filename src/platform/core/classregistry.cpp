/*
 * Maps stored class names to factory functions in one process-wide table, so definitions can
 * create components by name. StoredClassName gives the name an object is stored under.
 */
#include "platform/core/classregistry.h"

#include <QHash>
#include <QMetaObject>

namespace folio {

namespace {
QHash<QString, TComponentFactory>& Registry()
{
    // Built on first call, so registration works no matter when it first happens.
    static QHash<QString, TComponentFactory> R;
    return R;
}
} // namespace

void RegisterClass(const QString& ClassName, TComponentFactory Factory)
{
    Registry().insert(ClassName, std::move(Factory));
}

bool IsClassRegistered(const QString& ClassName)
{
    return Registry().contains(ClassName);
}

QStringList RegisteredClasses()
{
    QStringList L = Registry().keys();
    // Hash keys come out in no set order, so they are sorted.
    L.sort();
    return L;
}

TComponent* CreateComponent(const QString& ClassName, TComponent* AOwner)
{
    auto It = Registry().constFind(ClassName);
    if (It == Registry().constEnd())
        return nullptr;
    return (*It)(AOwner);
}

QString StoredClassName(const QObject* Object)
{
    return StoredClassName(Object->metaObject());
}

QString StoredClassName(const QMetaObject* Class)
{
    QString N = QString::fromLatin1(Class->className());
    const int P = N.lastIndexOf(QLatin1String("::"));
    // Only the part after the last "::" is kept, so "folio::TQRBand" gives "TQRBand".
    return P >= 0 ? N.mid(P + 2) : N;
}

} // namespace folio
