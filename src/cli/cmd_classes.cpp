// folio classes [--markdown]: every class a definition may name, from the class registry, with its
// published properties (type, default, allowed values) and its events. docs/classes.md is this output.
#include "cli/command.h"
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/storedproperty.h"
#include "platform/core/writer.h"
#include "reports/registration.h"

#include <QMetaClassInfo>
#include <QMetaEnum>
#include <memory>

namespace folio::cli {

namespace {

// One line of a class's table: a published property, or a property of a nested object ("Frame.Width").
struct TPropertyRow
{
    QString Name;
    QString Type;
    QString Default;
    QString Allowed;
    bool Event = false;
};

QString ClassInfoValue(const QMetaObject* Class, const QByteArray& Name)
{
    const int I = Class->indexOfClassInfo(Name.constData());
    return I < 0 ? QString() : QString::fromUtf8(Class->classInfo(I).value());
}

QString TypeName(const TStoredProperty& P)
{
    switch (P.Kind) {
    case TPropertyKind::pkBoolean:
        return QStringLiteral("Boolean");
    case TPropertyKind::pkInteger:
        return QStringLiteral("Integer");
    case TPropertyKind::pkFloat:
        return QStringLiteral("Float");
    case TPropertyKind::pkString:
        return QStringLiteral("String");
    case TPropertyKind::pkIdent:
        return QStringLiteral("Event handler");
    case TPropertyKind::pkStringList:
        return QStringLiteral("String list");
    case TPropertyKind::pkBinary:
        return QStringLiteral("Binary data");
    case TPropertyKind::pkEnum:
        return QString::fromLatin1(P.Meta.enumerator().enumName());
    case TPropertyKind::pkSet:
        return QStringLiteral("Set of ") + QString::fromLatin1(P.Meta.enumerator().enumName());
    case TPropertyKind::pkObject:
        return P.ObjectClass ? StoredClassName(P.ObjectClass) : QStringLiteral("Object");
    case TPropertyKind::pkReference:
        return QStringLiteral("Reference to ") +
               (P.ObjectClass ? StoredClassName(P.ObjectClass) : QStringLiteral("a component"));
    case TPropertyKind::pkUnsupported:
        break;
    }
    return QString::fromLatin1(P.Meta.typeName());
}

QString Allowed(const QMetaObject* Class, const TStoredProperty& P)
{
    switch (P.Kind) {
    case TPropertyKind::pkBoolean:
        return QStringLiteral("True, False");
    case TPropertyKind::pkEnum:
    case TPropertyKind::pkSet: {
        const QMetaEnum E = P.Meta.enumerator();
        QStringList Keys;
        for (int I = 0; I < E.keyCount(); ++I)
            Keys << QString::fromLatin1(E.key(I));
        return Keys.join(QStringLiteral(", "));
    }
    case TPropertyKind::pkInteger: {
        const QString Map = ClassInfoValue(Class, QByteArray("idents:") + P.Meta.name());
        return Map.isEmpty() ? QString() : QStringLiteral("a number or a %1 name").arg(Map);
    }
    case TPropertyKind::pkReference:
        return QStringLiteral("the name of a component");
    case TPropertyKind::pkIdent:
        return QStringLiteral("the name of a handler");
    default:
        return QString();
    }
}

// The default as the definition text spells it: the class's declared default, else what a new object
// holds. Floats are shown with their shortest digits rather than the text's 18 decimals.
QString DefaultText(const QMetaObject* Class, const QObject* Fresh, const TStoredProperty& P)
{
    const QString Declared = ClassInfoValue(Class, QByteArray("default:") + P.Meta.name());
    if (!Declared.isEmpty())
        return Declared;
    if (!Fresh || P.Kind == TPropertyKind::pkReference || P.Kind == TPropertyKind::pkObject ||
        P.Kind == TPropertyKind::pkUnsupported)
        return QString();
    try {
        const TDefValue V = P.Get(Fresh);
        if (V.Kind == TDefValue::vaExtended)
            return QString::number(static_cast<double>(V.Extended), 'g', 15);
        if (V.Kind == TDefValue::vaNull || (V.Kind == TDefValue::vaString && V.Text.isEmpty()) ||
            (V.Kind == TDefValue::vaList && V.List.isEmpty()) ||
            (V.Kind == TDefValue::vaBinary && V.Binary.isEmpty()))
            return QString();
        return TWriter::FormatValue(V, 0).simplified();
    } catch (const EPlatformError&) {
        return QString();
    }
}

void AddRows(const QMetaObject* Class, const QObject* Fresh, const QString& Prefix, int Depth,
             QList<TPropertyRow>& Rows)
{
    for (const TStoredProperty& P : TStoredProperty::Published(Class)) {
        if (P.Kind == TPropertyKind::pkObject && P.ObjectClass && Depth < 3) {
            // A nested object is written property by property: Frame.DrawTop = True.
            const QObject* Nested = Fresh ? P.GetObject(Fresh) : nullptr;
            const QMetaObject* NestedClass = Nested ? Nested->metaObject() : P.ObjectClass;
            AddRows(NestedClass, Nested, Prefix + P.Name() + QLatin1Char('.'), Depth + 1, Rows);
            continue;
        }
        TPropertyRow R;
        R.Name = Prefix + P.Name();
        R.Type = TypeName(P);
        // Readable and settable in code, but the definition text holds it in another form (Size.Values).
        if (!P.Meta.isStored())
            R.Type += QStringLiteral(" (not stored)");
        R.Default = DefaultText(Class, Fresh, P);
        R.Allowed = Allowed(Class, P);
        R.Event = P.Kind == TPropertyKind::pkIdent;
        Rows << R;
    }
}

// The classes a class inherits from, up to TComponent: "TQRBand < TQRCustomBand < ...".
QString Ancestry(const QMetaObject* Class)
{
    QStringList Names;
    for (const QMetaObject* M = Class->superClass(); M && M != &QObject::staticMetaObject;
         M = M->superClass())
        Names << StoredClassName(M);
    return Names.join(QStringLiteral(", "));
}

// Table cells: a bar would end the cell.
QString Escaped(QString Text)
{
    return Text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
}

// A default in code style, as the definition text spells it.
QString Code(const QString& Text)
{
    return Text.isEmpty() ? QString() : QLatin1Char('`') + Escaped(Text) + QLatin1Char('`');
}

int RunClasses(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--markdown")}, QString()}});
    A.Words({});
    const bool Markdown = A.Has(QStringLiteral("--markdown"));
    RegisterFolioClasses();
    QStringList Names = RegisteredClasses();
    Names.sort();
    QString Text;
    if (Markdown)
        Text += QStringLiteral(
            "# Classes of the report definitions\n\n"
            "Every class a definition may name, with its published properties: their type, their default (a\n"
            "property left out of a definition has it) and the values they take. Nested objects are listed\n"
            "property by property (`Frame.DrawTop`). Events name a handler of the window that holds the\n"
            "report. Generated by `folio classes --markdown`; do not edit by hand.\n");
    for (const QString& Name : Names) {
        // A new object shows the defaults; the owner is this command, so nothing is shown or kept.
        std::unique_ptr<TComponent> Fresh(CreateComponent(Name, nullptr));
        if (!Fresh)
            continue;
        const QMetaObject* Class = Fresh->metaObject();
        QList<TPropertyRow> Rows;
        AddRows(Class, Fresh.get(), QString(), 0, Rows);
        QStringList Events;
        for (const TPropertyRow& R : Rows)
            if (R.Event)
                Events << R.Name;
        const QString Parents = Ancestry(Class);
        if (Markdown) {
            Text += QStringLiteral("\n## %1\n\n").arg(Name);
            if (!Parents.isEmpty())
                Text += QStringLiteral("Inherits %1.\n\n").arg(Parents);
            if (Rows.isEmpty()) {
                Text += QStringLiteral("No published properties.\n");
                continue;
            }
            Text += QStringLiteral("| Property | Type | Default | Values |\n|---|---|---|---|\n");
            for (const TPropertyRow& R : Rows)
                Text += QStringLiteral("| %1 | %2 | %3 | %4 |\n")
                            .arg(R.Name, R.Type, Code(R.Default), Escaped(R.Allowed));
            if (!Events.isEmpty())
                Text += QStringLiteral("\nEvents: %1.\n").arg(Events.join(QStringLiteral(", ")));
        } else {
            Text += Name +
                    (Parents.isEmpty() ? QString() : QStringLiteral(" (") + Parents + QLatin1Char(')')) +
                    QLatin1Char('\n');
            for (const TPropertyRow& R : Rows) {
                Text += QStringLiteral("  %1: %2").arg(R.Name, R.Type);
                if (!R.Default.isEmpty())
                    Text += QStringLiteral(" = ") + R.Default;
                if (!R.Allowed.isEmpty())
                    Text += QStringLiteral("  [") + R.Allowed + QLatin1Char(']');
                Text += QLatin1Char('\n');
            }
        }
    }
    Out(Text);
    return 0;
}

const TCommandRegistration ClassesCommand(
    {QStringLiteral("classes"), QStringLiteral("classes [--markdown]"),
     QStringLiteral("list the classes a definition may name, with their properties and events"), RunClasses,
     QStringLiteral("Lists every registered class with its published properties (type, default,\n"
                    "allowed values) and its events.\n\n"
                    "Options:\n"
                    "  --markdown  write the list as the Markdown of docs/classes.md\n")});

} // namespace

} // namespace folio::cli
