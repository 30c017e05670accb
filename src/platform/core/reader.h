#pragma once
// Reads definition text into a component tree.

#include "platform/core/component.h"
#include "platform/core/definitionparser.h"
#include "platform/core/visibility.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <functional>

namespace folio {

// Reads one definition (see TWriter for the form). Components of "object Name: TClass" blocks are created
// through the class registry, owned by the enclosing object. Property lines set published properties
// (TStoredProperty), reach nested persistent objects by dotted names ("Page.Values", "Frame.DrawTop"),
// "Name.Strings" for a string list, and otherwise the extra properties a class defines
// (TPersistent::DefineProperties). References name a component anywhere in the root's tree, or
// "Root.Name" in one of the other known roots, and are resolved once the whole text is read; then every
// read component gets Loaded(), parents first.
//
// Every fault raises EDefinitionError "file:line:column: reason": syntax, an unknown class or property,
// a value of the wrong kind or out of range, an unknown or ambiguous reference, a duplicate component
// name. Nothing is dropped silently. On a fault the components this read created are freed again; a root
// passed in keeps whatever properties were set before the fault.
class FOLIO_EXPORT TReader
{
public:
    // FileName names the text in messages.
    explicit TReader(const QString& FileName);

    // Roots that references may name as "Root.Name" (the other windows of the program).
    void SetRoots(const QList<TComponent*>& Roots) { FRoots = Roots; }
    // Reads the components with their activation held back (TComponent::ActivationHeld): for checking
    // or showing a definition, which must not open tables, connect or run SQL.
    void SetHoldActivation(bool Value) { FHoldActivation = Value; }

    // Reads Text into Root, whose class must be the text's root class, or, when Root is null, into a new
    // component of that class owned by Owner. Returns the root.
    TComponent* Read(const QString& Text, TComponent* Root = nullptr, TComponent* Owner = nullptr);

    // Reads a regular file (UTF-8; at most MaxFileSize bytes). Unreadable files raise EDefinitionError too.
    static TComponent* ReadFile(const QString& FileName, TComponent* Root = nullptr,
                                const QList<TComponent*>& Roots = {}, TComponent* Owner = nullptr,
                                bool HoldActivation = false);
    // The text of a definition file, checked as ReadFile checks it (a regular file, at most MaxFileSize
    // bytes, UTF-8): for programs that read a definition once and build it many times.
    static QString ReadFileText(const QString& FileName);
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    struct TFixup
    {
        QObject* Object;
        QByteArray Property;
        QString Target;
        TDefLocation At;
    };

    void ReadObject(const TDefObject& D, TComponent* C);
    void ReadProperty(TComponent* C, const TDefProperty& P);
    TComponent* Resolve(const TFixup& F) const;
    [[noreturn]] void Fail(TDefLocation At, const QString& Reason) const;
    // Runs Body; an error it raises (other than a definition error) becomes one at At, Context first.
    void Guard(TDefLocation At, const QString& Context, const std::function<void()>& Body) const;

    QString FFileName;
    QList<TComponent*> FRoots;
    bool FHoldActivation = false;
    TComponent* FRoot = nullptr;
    QList<TComponent*> FLoaded;  // every component read, parents first
    QList<TComponent*> FCreated; // the components this read created
    QList<TFixup> FFixups;
    QMultiHash<QString, TComponent*> FNames; // the named components of the root's tree, by lower-case name
    QHash<TComponent*, TDefLocation> FWhere; // where each component was read
};

} // namespace folio
