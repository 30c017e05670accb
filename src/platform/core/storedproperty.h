#pragma once
// How one published property is read from and written to the definition text.

#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QList>
#include <QMetaProperty>
#include <QString>
#include <optional>

namespace folio {

// What a published property holds, as far as the definition text is concerned.
enum class TPropertyKind {
    pkUnsupported, // a type the text form has no spelling for
    pkBoolean,     // True / False
    pkInteger,     // any integral C++ type, range-checked on reading
    pkFloat,       // float, double, long double (Extended)
    pkString,      // QString: 'text'#1234
    pkIdent,       // QString spelled as a bare identifier (a handler name): see TStoredProperty
    pkStringList,  // QStringList: Name.Strings = ( 'a' 'b' )
    pkBinary,      // QByteArray: { 0A1B }
    pkEnum,        // a Q_ENUM: its key, or an integer when the value has no key (open enumerations)
    pkSet,         // a Q_FLAG: [Key1, Key2]
    pkObject,      // a pointer to a nested persistent object (not a TComponent): Name.Sub = ...
    pkReference    // a pointer to a TComponent: the name of the component, resolved after reading
};

// One published property of a class, with the conventions of the definition text:
// - Published are the Q_PROPERTYs declared below QObject, in declaration order, except TComponent's
//   Name (the object header carries it).
// - Q_PROPERTY(... STORED false) is never written; TPersistent::IsPropertyStored can veto one at write
//   time.
// - Q_CLASSINFO("default:<Property>", "<value as in the text>") declares the default; a property equal to
//   it is not written. Without one, booleans, integers, enumerations and sets are always written (as the
//   text form did), while floats are left out when 0, strings, string lists and binary data when empty,
//   and references when null.
// - Q_CLASSINFO("ident:<Property>", "true") makes a QString property an identifier (event handler names:
//   BeforePrint = Report1BeforePrint).
// Class infos are inherited and a subclass may redeclare them.
struct FOLIO_EXPORT TStoredProperty
{
    QMetaProperty Meta;
    TPropertyKind Kind = TPropertyKind::pkUnsupported;
    const QMetaObject* ObjectClass = nullptr; // pkObject, pkReference: the class pointed to

    QString Name() const { return QString::fromLatin1(Meta.name()); }

    // The published properties of a class in declaration order.
    static QList<TStoredProperty> Published(const QMetaObject* Class);
    // The published property of that name, compared case-insensitively.
    static std::optional<TStoredProperty> Find(const QMetaObject* Class, const QString& Name);

    // The current value as the text spells it (pkObject and pkReference: not handled here). A value that
    // cannot be spelled raises EPlatformError.
    TDefValue Get(const QObject* Object) const;
    // Assigns a value read from the text (not for pkObject, pkReference). A value of the wrong kind or out
    // of range raises EPlatformError with the reason only.
    void Set(QObject* Object, const TDefValue& Value) const;
    // The nested object (pkObject) or referenced component (pkReference), or null.
    QObject* GetObject(const QObject* Object) const;
    // Assigns a reference (pkReference); Target must be null or of ObjectClass.
    void SetObject(QObject* Object, QObject* Target) const;

    // Whether the writer stores the property of this object: STORED, IsPropertyStored and the default.
    bool ShouldWrite(const QObject* Object) const;
};

// Whether two values spell the same thing (identifiers and set members compare case-insensitively, sets
// in any order, numbers by value).
FOLIO_EXPORT bool SameDefValue(const TDefValue& A, const TDefValue& B);

} // namespace folio
