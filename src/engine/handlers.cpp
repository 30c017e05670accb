// Named handlers: found on the owners of the component whose event fires.
#include "engine/handlers.h"

#include <QMetaMethod>

namespace folio {

// Searches the owners above From, nearest first (From itself is never searched), for a method
// whose name matches Name ignoring case. The first match is called directly with the three
// arguments.
bool InvokeNamedHandler(const TComponent* From, const QString& Name, QGenericArgument A0, QGenericArgument A1,
                        QGenericArgument A2)
{
    if (Name.isEmpty())
        return false;
    const QByteArray Wanted = Name.toLatin1();
    for (QObject* O = From ? From->parent() : nullptr; O; O = O->parent()) {
        const QMetaObject* M = O->metaObject();
        for (int I = M->methodOffset() > 0 ? 0 : 0; I < M->methodCount(); ++I) {
            const QMetaMethod Method = M->method(I);
            if (Method.name().compare(Wanted, Qt::CaseInsensitive) != 0)
                continue;
            // The first matching name ends the search even if invoke refuses the arguments, so
            // farther owners are not tried and false is returned.
            return Method.invoke(O, Qt::DirectConnection, A0, A1, A2);
        }
    }
    return false;
}

} // namespace folio
