/*
 * Maps Qt meta-properties onto the value forms of the definition text. Published lists a class's
 * properties and classifies each into a TPropertyKind once, and the result is cached. Get turns a
 * property's current value into a TDefValue for writing. Set checks a TDefValue against the kind
 * and range and writes it, and GetObject and SetObject handle pointer properties. ShouldWrite
 * compares the current value with the declared or implicit default, using the per-class traits
 * cache. Failures throw EPlatformError with an empty component name, which the reader's Guard
 * turns into a located definition error.
 */
#include "platform/core/storedproperty.h"

#include "platform/core/classregistry.h"
#include "platform/core/component.h"
#include "platform/core/definitionparser.h"
#include "platform/core/errors.h"
#include "platform/core/integeridents.h"

#include <QByteArray>
#include <QHash>
#include <QMetaEnum>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

namespace folio {

namespace {

[[noreturn]] void Refuse(const QString& Reason)
{
    // The component is left empty; callers such as the reader's Guard add the location.
    throw EPlatformError(QString(), Reason);
}

struct TIntRange
{
    // Bounds are held as long double, so that one comparison serves signed and unsigned types
    // alike.
    long double Min, Max;
};

// The range of an integral metatype, or nothing for other types.
std::optional<TIntRange> IntegerRange(int Id)
{
    // The unsigned long and unsigned long long ranges stop at the signed maximum, matching the
    // qint64 that Get and Set carry. Char is given -128..127 whatever its signedness. Types not
    // listed give nullopt, and Classify then treats them as unsupported.
    switch (Id) {
    case QMetaType::Int:
        return TIntRange{static_cast<long double>(std::numeric_limits<int>::min()),
                         std::numeric_limits<int>::max()};
    case QMetaType::UInt:
        return TIntRange{0, std::numeric_limits<uint>::max()};
    case QMetaType::Short:
        return TIntRange{std::numeric_limits<short>::min(), std::numeric_limits<short>::max()};
    case QMetaType::UShort:
        return TIntRange{0, std::numeric_limits<ushort>::max()};
    case QMetaType::Long:
        return TIntRange{static_cast<long double>(std::numeric_limits<long>::min()),
                         static_cast<long double>(std::numeric_limits<long>::max())};
    case QMetaType::ULong:
        return TIntRange{0, static_cast<long double>(std::numeric_limits<long>::max())};
    case QMetaType::LongLong:
        return TIntRange{static_cast<long double>(std::numeric_limits<qint64>::min()),
                         static_cast<long double>(std::numeric_limits<qint64>::max())};
    case QMetaType::ULongLong:
        return TIntRange{0, static_cast<long double>(std::numeric_limits<qint64>::max())};
    case QMetaType::SChar:
    case QMetaType::Char:
        return TIntRange{-128, 127};
    case QMetaType::UChar:
        return TIntRange{0, 255};
    default:
        return std::nullopt;
    }
}

bool IsLongDouble(const QMetaType& T)
{
    // Compared as a whole QMetaType, because the id switches in this file have no case for it.
    return T == QMetaType::fromType<long double>();
}

QString ClassInfo(const QMetaObject* Class, const QByteArray& Key)
{
    const int I = Class->indexOfClassInfo(Key.constData());
    return I >= 0 ? QString::fromUtf8(Class->classInfo(I).value()) : QString();
}

// What the writer asks of a class again and again (for every component of a definition of thousands):
// its published properties, and per property the identifier map and the parsed default. Class data never
// changes while the program runs, so each is worked out once. Reports may be written from several threads.
struct TClassCache
{
    struct TTraits
    {
        QString IdentsMap;                // "idents:<Property>", empty for none
        std::optional<TDefValue> Default; // "default:<Property>" parsed, none when the class declares none
    };
    // One lock guards both maps. It is not held while a default is parsed or a property list is
    // built, so two threads may do the same work and both store the same result.
    std::mutex Lock;
    QHash<const QMetaObject*, QList<TStoredProperty>> Published;
    QHash<QPair<const QMetaObject*, int>, const TTraits*> Traits; // into Kept
    std::deque<TTraits> Kept;                                     // grows only: its items never move
};

TClassCache& Cache()
{
    static TClassCache C;
    return C;
}

// The traits of property Meta as class Class sees it (a subclass may redeclare its class infos). A
// default that does not parse raises its error every time, as it would uncached.
const TClassCache::TTraits& TraitsOf(const QMetaObject* Class, const QMetaProperty& Meta)
{
    TClassCache& C = Cache();
    // Keyed by the class asked about together with the property index, because a subclass may
    // redeclare the class infos of an inherited property.
    const QPair<const QMetaObject*, int> Key(Class, Meta.propertyIndex());
    {
        std::lock_guard<std::mutex> Guard(C.Lock);
        const auto It = C.Traits.constFind(Key);
        if (It != C.Traits.cend())
            return **It;
    }
    TClassCache::TTraits T;
    T.IdentsMap = ClassInfo(Class, QByteArray("idents:") + Meta.name());
    const QString Default = ClassInfo(Class, QByteArray("default:") + Meta.name());
    // A default that fails to parse throws before anything is stored, so nothing is cached and the
    // next call parses and throws again.
    if (!Default.isNull())
        T.Default =
            TDefinitionParser(QStringLiteral("default of ") + QString::fromLatin1(Meta.name()), Default)
                .ParseValue();
    std::lock_guard<std::mutex> Guard(C.Lock);
    if (const auto It = C.Traits.constFind(Key); It != C.Traits.cend())
        return **It; // another thread was first
    // A deque's push_back leaves existing elements in place, so the pointers in Traits and the
    // references already returned stay valid.
    C.Kept.push_back(std::move(T));
    C.Traits.insert(Key, &C.Kept.back());
    return C.Kept.back();
}

TPropertyKind Classify(const QMetaObject* Owner, const QMetaProperty& P, const QMetaObject** ObjectClass)
{
    const QMetaType T = P.metaType();
    // Flags are tested before enums, so a flag property always becomes a set. Pointers to QObject
    // split into references to components, set by name, and nested objects, whose properties are
    // written inline; a pointer type with no meta-object is unsupported.
    if (P.isFlagType())
        return TPropertyKind::pkSet;
    if (P.isEnumType())
        return TPropertyKind::pkEnum;
    if (T.flags() & QMetaType::PointerToQObject) {
        *ObjectClass = T.metaObject();
        if (!*ObjectClass)
            return TPropertyKind::pkUnsupported;
        return (*ObjectClass)->inherits(&TComponent::staticMetaObject) ? TPropertyKind::pkReference
                                                                       : TPropertyKind::pkObject;
    }
    if (IsLongDouble(T))
        return TPropertyKind::pkFloat;
    switch (T.id()) {
    case QMetaType::Bool:
        return TPropertyKind::pkBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropertyKind::pkFloat;
    case QMetaType::QString:
        // A QString property is written as a bare identifier only when the class declares
        // "ident:<Property>" as true, ignoring case; otherwise it is written as a quoted string.
        return ClassInfo(Owner, QByteArray("ident:") + P.name())
                           .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                   ? TPropertyKind::pkIdent
                   : TPropertyKind::pkString;
    case QMetaType::QStringList:
        return TPropertyKind::pkStringList;
    case QMetaType::QByteArray:
        return TPropertyKind::pkBinary;
    default:
        return IntegerRange(T.id()) ? TPropertyKind::pkInteger : TPropertyKind::pkUnsupported;
    }
}

// Case-insensitive key lookup (identifiers of the text form ignore case).
std::optional<int> KeyValue(const QMetaEnum& E, const QString& Key)
{
    // Linear scan; the first key that matches without case gives the value.
    for (int I = 0; I < E.keyCount(); ++I)
        if (Key.compare(QLatin1String(E.key(I)), Qt::CaseInsensitive) == 0)
            return E.value(I);
    return std::nullopt;
}

// Whether an enumeration variable may hold V. A value without a key is fine for a scoped enumeration,
// but an unscoped one without a fixed type holds only what the bit width of its keys covers; anything
// beyond would be undefined behaviour. Open enumerations such as colours reach the full int range through
// their keys.
bool EnumAccepts(const QMetaEnum& E, qint64 V)
{
    // Values beyond int are refused first, because the enum value is written through an int.
    if (V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
        return false;
    if (E.isScoped() || E.keyCount() == 0)
        return true;
    qint64 Min = 0, Max = 0;
    for (int I = 0; I < E.keyCount(); ++I) {
        Min = std::min<qint64>(Min, E.value(I));
        Max = std::max<qint64>(Max, E.value(I));
    }
    // With no negative keys, Bits grows until 2^Bits − 1 covers Max: keys 0..5 give Bits 3, so
    // 0..7 is accepted and 8 refused. With a negative key, the signed range of Bits bits must
    // cover both Min and Max: keys −1..2 give Bits 3, that is −4..3.
    int Bits = 1;
    if (Min >= 0) {
        while (Bits < 32 && (qint64(1) << Bits) - 1 < Max)
            ++Bits;
        return V >= 0 && V <= (qint64(1) << Bits) - 1;
    }
    while (Bits < 32 && (-(qint64(1) << (Bits - 1)) > Min || (qint64(1) << (Bits - 1)) - 1 < Max))
        ++Bits;
    return V >= -(qint64(1) << (Bits - 1)) && V <= (qint64(1) << (Bits - 1)) - 1;
}

bool IsSingleBit(int V)
{
    // Zero and values with more than one bit set are not single members. A negative int is tested
    // through its unsigned bits, so the sign bit alone counts as one.
    const auto U = static_cast<quint32>(V);
    return U != 0 && (U & (U - 1)) == 0;
}

} // namespace

QList<TStoredProperty> TStoredProperty::Published(const QMetaObject* Class)
{
    TClassCache& C = Cache();
    {
        std::lock_guard<std::mutex> Guard(C.Lock);
        const auto It = C.Published.constFind(Class);
        if (It != C.Published.cend())
            return *It;
    }
    QList<TStoredProperty> L;
    // Starts after QObject's own properties, so only properties declared by its subclasses are
    // listed, from base to subclass. Callers get a copy of the cached list.
    for (int I = QObject::staticMetaObject.propertyCount(); I < Class->propertyCount(); ++I) {
        const QMetaProperty P = Class->property(I);
        // The component's name is the object header's, not a property line.
        if (P.enclosingMetaObject() == &TComponent::staticMetaObject && qstrcmp(P.name(), "Name") == 0)
            continue;
        TStoredProperty S;
        S.Meta = P;
        S.Kind = Classify(Class, P, &S.ObjectClass);
        L.append(S);
    }
    std::lock_guard<std::mutex> Guard(C.Lock);
    C.Published.insert(Class, L);
    return L;
}

std::optional<TStoredProperty> TStoredProperty::Find(const QMetaObject* Class, const QString& Name)
{
    // Linear and case-insensitive; when two names differ only in case, the first in declaration
    // order wins.
    for (const TStoredProperty& P : Published(Class))
        if (P.Name().compare(Name, Qt::CaseInsensitive) == 0)
            return P;
    return std::nullopt;
}

// The identifier map of an integer property (Q_CLASSINFO "idents:<Property>"), or null.
static const TIntegerIdents* IdentsOf(const QObject* Object, const QMetaProperty& Meta)
{
    // Traits are taken for the object's own class, so a subclass's "idents:" declaration overrides
    // the base's. A map name with no registered map gives null, and the value is then written as a
    // plain integer.
    const QString MapName = TraitsOf(Object->metaObject(), Meta).IdentsMap;
    return MapName.isEmpty() ? nullptr : FindIntegerIdents(MapName);
}

TDefValue TStoredProperty::Get(const QObject* Object) const
{
    const QVariant V = Meta.read(Object);
    // For integers the identifier spelling is tried first; when the map has no name for the value,
    // the switch below writes the number.
    if (Kind == TPropertyKind::pkInteger)
        if (const TIntegerIdents* Idents = IdentsOf(Object, Meta)) {
            QString Ident;
            if (Idents->ToIdent(V.toLongLong(), Ident))
                return TDefValue::FromIdent(Ident);
        }
    switch (Kind) {
    case TPropertyKind::pkBoolean:
        return TDefValue::FromIdent(V.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case TPropertyKind::pkInteger:
        if (V.metaType().id() == QMetaType::ULongLong || V.metaType().id() == QMetaType::ULong) {
            const quint64 U = V.toULongLong();
            // Unsigned values above the qint64 maximum cannot be carried by TDefValue's integer
            // and are refused rather than wrapped.
            if (U > static_cast<quint64>(std::numeric_limits<qint64>::max()))
                Refuse(QStringLiteral("value of property '%1' is too large to store").arg(Name()));
            return TDefValue::FromInteger(static_cast<qint64>(U));
        }
        return TDefValue::FromInteger(V.toLongLong());
    case TPropertyKind::pkFloat: {
        if (IsLongDouble(V.metaType()))
            return TDefValue::FromExtended(V.value<long double>());
        // A double goes through its own shortest digits, so that it is written as "0.1", not as the
        // twenty digits its widened binary value would need.
        char Buf[64];
        // For example, the float 0.1f prints as "0.1" and is read back as the long double 0.1,
        // instead of being widened to 0.100000001490116….
        const auto R = V.metaType().id() == QMetaType::Float
                           ? std::to_chars(Buf, Buf + sizeof Buf, V.toFloat())
                           : std::to_chars(Buf, Buf + sizeof Buf, V.toDouble());
        long double X = 0;
        std::from_chars(Buf, R.ptr, X);
        return TDefValue::FromExtended(X);
    }
    case TPropertyKind::pkString:
        return TDefValue::FromString(V.toString());
    case TPropertyKind::pkIdent:
        return TDefValue::FromIdent(V.toString());
    case TPropertyKind::pkStringList: {
        QList<TDefValue> Items;
        for (const QString& S : V.toStringList())
            Items.append(TDefValue::FromString(S));
        return TDefValue::FromList(Items);
    }
    case TPropertyKind::pkBinary: {
        TDefValue R;
        R.Kind = TDefValue::vaBinary;
        R.Binary = V.toByteArray();
        return R;
    }
    case TPropertyKind::pkEnum: {
        const int I = V.toInt();
        const char* K = Meta.enumerator().valueToKey(I);
        // An enum value without a key is written as its integer.
        return K ? TDefValue::FromIdent(QString::fromLatin1(K)) : TDefValue::FromInteger(I);
    }
    case TPropertyKind::pkSet: {
        const QMetaEnum E = Meta.enumerator();
        const int I = V.toInt();
        // Only single-bit keys count as members, and a bit already covered is skipped, so an alias
        // of the same bit is written once. Example: keys A=1, B=2, AB=3 and value 3 write [A, B];
        // value 4 leaves Covered at 0, which differs from 4, and is refused.
        int Covered = 0;
        QStringList Members;
        for (int K = 0; K < E.keyCount(); ++K)
            if (IsSingleBit(E.value(K)) && (I & E.value(K)) && !(Covered & E.value(K))) {
                Members.append(QString::fromLatin1(E.key(K)));
                Covered |= E.value(K);
            }
        if (Covered != I)
            Refuse(QStringLiteral("value of property '%1' has members without a name").arg(Name()));
        return TDefValue::FromSet(Members);
    }
    default:
        Refuse(QStringLiteral("property '%1' has a type the definition text cannot hold").arg(Name()));
    }
}

void TStoredProperty::Set(QObject* Object, const TDefValue& Value) const
{
    // A read-only property is refused before its value is examined.
    if (!Meta.isWritable())
        Refuse(QStringLiteral("property '%1' is read-only").arg(Name()));
    QVariant V;
    switch (Kind) {
    case TPropertyKind::pkBoolean:
        if (Value.Kind == TDefValue::vaIdent &&
            Value.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            V = true;
        else if (Value.Kind == TDefValue::vaIdent &&
                 Value.Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            V = false;
        else
            Refuse(QStringLiteral("expected True or False for property '%1'").arg(Name()));
        break;
    case TPropertyKind::pkInteger: {
        qint64 Integer = Value.Integer;
        const TIntegerIdents* Idents = IdentsOf(Object, Meta);
        // An identifier is translated through the property's map; an identifier with no map, or
        // any other kind of value that is not an integer, is refused.
        if (Value.Kind == TDefValue::vaIdent && Idents) {
            if (!Idents->FromIdent(Value.Text, Integer))
                Refuse(QStringLiteral("unknown value '%1' for property '%2'").arg(Value.Text, Name()));
        } else if (Value.Kind != TDefValue::vaInteger) {
            Refuse(QStringLiteral("expected an integer for property '%1'").arg(Name()));
        }
        // Dereferencing is sound because Classify gives pkInteger only to types IntegerRange
        // knows. Example: 300 for a UChar property is above 255 and refused; −1 for a UInt
        // property is below 0 and refused.
        const TIntRange R = *IntegerRange(Meta.metaType().id());
        const auto X = static_cast<long double>(Integer);
        if (X < R.Min || X > R.Max)
            Refuse(QStringLiteral("value %1 out of range for property '%2'").arg(Integer).arg(Name()));
        // The value is held as qint64 first and then converted to the property's own type; the
        // range check above keeps the conversion from truncating.
        V = QVariant(Integer);
        if (!V.convert(Meta.metaType()))
            Refuse(QStringLiteral("cannot convert the value of property '%1'").arg(Name()));
        break;
    }
    case TPropertyKind::pkFloat: {
        if (!Value.IsNumber())
            Refuse(QStringLiteral("expected a number for property '%1'").arg(Name()));
        const long double X = Value.AsExtended();
        if (IsLongDouble(Meta.metaType())) {
            V = QVariant::fromValue(X);
        } else {
            // Magnitudes above the target type's largest finite value are refused instead of
            // becoming infinity. Smaller values are rounded to the nearest float or double.
            const long double Max = Meta.metaType().id() == QMetaType::Float ? FLT_MAX : DBL_MAX;
            if (std::fabs(X) > Max)
                Refuse(QStringLiteral("value out of range for property '%1'").arg(Name()));
            V = Meta.metaType().id() == QMetaType::Float ? QVariant(static_cast<float>(X))
                                                         : QVariant(static_cast<double>(X));
        }
        break;
    }
    case TPropertyKind::pkString:
        if (Value.Kind != TDefValue::vaString)
            Refuse(QStringLiteral("expected a string for property '%1'").arg(Name()));
        V = Value.Text;
        break;
    case TPropertyKind::pkIdent:
        if (Value.Kind != TDefValue::vaIdent)
            Refuse(QStringLiteral("expected an identifier for property '%1'").arg(Name()));
        V = Value.Text;
        break;
    case TPropertyKind::pkStringList: {
        if (Value.Kind != TDefValue::vaList)
            Refuse(QStringLiteral("expected a list of strings for property '%1'").arg(Name()));
        QStringList L;
        // Every item must be a string; one item of another kind refuses the whole list.
        for (const TDefValue& Item : Value.List) {
            if (Item.Kind != TDefValue::vaString)
                Refuse(QStringLiteral("expected a list of strings for property '%1'").arg(Name()));
            L.append(Item.Text);
        }
        V = L;
        break;
    }
    case TPropertyKind::pkBinary:
        if (Value.Kind != TDefValue::vaBinary)
            Refuse(QStringLiteral("expected binary data { ... } for property '%1'").arg(Name()));
        V = Value.Binary;
        break;
    case TPropertyKind::pkEnum: {
        const QMetaEnum E = Meta.enumerator();
        int I = 0;
        // Keys match without case, and a bare integer must fit the enum's storage as EnumAccepts
        // measures it.
        if (Value.Kind == TDefValue::vaIdent) {
            const auto K = KeyValue(E, Value.Text);
            if (!K)
                Refuse(QStringLiteral("'%1' is not a value of %2 (property '%3')")
                           .arg(Value.Text, QLatin1String(E.name()), Name()));
            I = *K;
        } else if (Value.Kind == TDefValue::vaInteger) {
            if (!EnumAccepts(E, Value.Integer))
                Refuse(
                    QStringLiteral("value %1 out of range for property '%2'").arg(Value.Integer).arg(Name()));
            I = static_cast<int>(Value.Integer);
        } else {
            Refuse(QStringLiteral("expected a value of %1 for property '%2'")
                       .arg(QLatin1String(E.name()), Name()));
        }
        // Built from the int's bytes with the property's own enum metatype, so that write receives
        // the enum type rather than an int.
        V = QVariant(Meta.metaType(), &I);
        break;
    }
    case TPropertyKind::pkSet: {
        if (Value.Kind != TDefValue::vaSet)
            Refuse(QStringLiteral("expected a set [ ... ] for property '%1'").arg(Name()));
        const QMetaEnum E = Meta.enumerator();
        int I = 0;
        // Members are OR-ed together, so a repeated member is harmless, and an empty set writes 0.
        for (const QString& M : Value.Set) {
            const auto K = KeyValue(E, M);
            if (!K)
                Refuse(QStringLiteral("'%1' is not a member of %2 (property '%3')")
                           .arg(M, QLatin1String(E.name()), Name()));
            I |= *K;
        }
        V = QVariant(Meta.metaType(), &I);
        break;
    }
    default:
        Refuse(QStringLiteral("property '%1' has a type the definition text cannot hold").arg(Name()));
    }
    // A false return from write is turned into a refusal naming the property.
    if (!Meta.write(Object, V))
        Refuse(QStringLiteral("cannot set property '%1'").arg(Name()));
}

QObject* TStoredProperty::GetObject(const QObject* Object) const
{
    const QVariant V = Meta.read(Object);
    // A pointer-to-QObject variant holds the pointer itself; QObject is the first base of every Q_OBJECT
    // class.
    return V.isValid() ? *static_cast<QObject* const*>(V.constData()) : nullptr;
}

void TStoredProperty::SetObject(QObject* Object, QObject* Target) const
{
    if (!Meta.isWritable())
        Refuse(QStringLiteral("property '%1' is read-only").arg(Name()));
    // Null is always accepted and clears the reference. A non-null target must be of the
    // property's object class or a subclass; otherwise both class names appear in the refusal.
    if (Target && !Target->metaObject()->inherits(ObjectClass))
        Refuse(QStringLiteral("'%1' is a %2, not a %3 (property '%4')")
                   .arg(Target->objectName(), StoredClassName(Target->metaObject()),
                        StoredClassName(ObjectClass), Name()));
    // The variant is built from Target's address, so that it carries the property's exact pointer
    // metatype.
    const QVariant V(Meta.metaType(), &Target);
    if (!Meta.write(Object, V))
        Refuse(QStringLiteral("cannot set property '%1'").arg(Name()));
}

bool TStoredProperty::ShouldWrite(const QObject* Object) const
{
    // A property that is not stored, is unsupported, or is excluded by the object's own
    // IsPropertyStored is never written.
    if (!Meta.isStored() || Kind == TPropertyKind::pkUnsupported)
        return false;
    if (auto* P = qobject_cast<const TPersistent*>(Object))
        if (!P->IsPropertyStored(Name()))
            return false;
    if (Kind == TPropertyKind::pkObject)
        return true; // the nested object's own properties decide
    if (Kind == TPropertyKind::pkReference)
        return GetObject(Object) != nullptr;
    // A declared default takes precedence, and a value equal to it is skipped. Without one, a
    // float of zero and an empty string, identifier, list or binary are skipped, while booleans,
    // integers, enums and sets are always written; so an integer of 0 with no default is written.
    const std::optional<TDefValue>& Default = TraitsOf(Object->metaObject(), Meta).Default;
    const TDefValue Current = Get(Object);
    if (Default)
        return !SameDefValue(Current, *Default);
    switch (Kind) {
    case TPropertyKind::pkFloat:
        return Current.Extended != 0;
    case TPropertyKind::pkString:
    case TPropertyKind::pkIdent:
        return !Current.Text.isEmpty();
    case TPropertyKind::pkStringList:
        return !Current.List.isEmpty();
    case TPropertyKind::pkBinary:
        return !Current.Binary.isEmpty();
    default:
        return true;
    }
}

bool SameDefValue(const TDefValue& A, const TDefValue& B)
{
    // Any two numbers compare by value across the integer and float kinds, so a default "1"
    // matches a float property holding 1.0.
    if (A.IsNumber() && B.IsNumber())
        return A.AsExtended() == B.AsExtended();
    if (A.Kind != B.Kind)
        return false;
    switch (A.Kind) {
    case TDefValue::vaNull:
        return true;
    case TDefValue::vaString:
        return A.Text == B.Text;
    case TDefValue::vaIdent:
        // Identifiers ignore case like the rest of the text; strings do not.
        return A.Text.compare(B.Text, Qt::CaseInsensitive) == 0;
    case TDefValue::vaSet: {
        // Sets compare without case, order or duplicates: [B, a] equals [A, b, b].
        auto Norm = [](QStringList L) {
            for (QString& S : L)
                S = S.toLower();
            L.sort();
            L.removeDuplicates();
            return L;
        };
        return Norm(A.Set) == Norm(B.Set);
    }
    case TDefValue::vaList:
        if (A.List.size() != B.List.size())
            return false;
        // Lists are equal only item by item in the same order, each item compared by these same
        // rules.
        for (qsizetype I = 0; I < A.List.size(); ++I)
            if (!SameDefValue(A.List[I], B.List[I]))
                return false;
        return true;
    case TDefValue::vaBinary:
        return A.Binary == B.Binary;
    default:
        return false;
    }
}

} // namespace folio
