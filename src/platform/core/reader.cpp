/*
 * Turns definition text into a component tree. The parser first builds a TDefObject tree;
 * ReadObject walks it, creating children through the class registry and setting properties on each
 * component as it goes. References are not set during the walk but queued as fixups, which Resolve
 * maps to components once every name is known; Loaded and then LoadFinished run over the read
 * components in read order. The member lists hold the state of one Read only and are cleared at
 * its start and end. On any exception the components this read created are deleted and the
 * exception passes on.
 */
#include "platform/core/reader.h"

#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/core/handlerregistry.h"
#include "platform/core/storedproperty.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace folio {

namespace {

// The registered spelling of a class name; class names ignore case like every identifier of the text.
QString FindRegisteredClass(const QString& Name)
{
    // The exact spelling is tried first. Otherwise every registered class is scanned and the first
    // case-insensitive match is returned; no match gives an empty string.
    if (IsClassRegistered(Name))
        return Name;
    for (const QString& C : RegisteredClasses())
        if (C.compare(Name, Qt::CaseInsensitive) == 0)
            return C;
    return QString();
}

// Every component of the tree below and including Top whose name is Name.
void FindInTree(TComponent* Top, const QString& Name, QList<TComponent*>& Found)
{
    // Recursion goes only through children that are TComponents, so a component sitting under a
    // plain QObject is not found.
    if (Top->Name().compare(Name, Qt::CaseInsensitive) == 0)
        Found.append(Top);
    for (QObject* O : Top->children())
        if (auto* C = qobject_cast<TComponent*>(O))
            FindInTree(C, Name, Found);
}

// Every named component of the tree, by lower-case name.
void IndexTree(TComponent* Top, QMultiHash<QString, TComponent*>& Index)
{
    // Unnamed components are skipped. Names are lowered so lookups ignore case as the text does,
    // and the multi-hash keeps duplicates so that Resolve can report them as ambiguous.
    if (!Top->Name().isEmpty())
        Index.insert(Top->Name().toLower(), Top);
    for (QObject* O : Top->children())
        if (auto* C = qobject_cast<TComponent*>(O))
            IndexTree(C, Index);
}

QString Dotted(const QStringList& Path)
{
    return Path.join(QLatin1Char('.'));
}

} // namespace

TReader::TReader(const QString& FileName) : FFileName(FileName) {}

void TReader::Fail(TDefLocation At, const QString& Reason) const
{
    throw EDefinitionError(FFileName, At.Line, At.Column, Reason);
}

void TReader::Guard(TDefLocation At, const QString& Context, const std::function<void()>& Body) const
{
    // A definition error passes through untouched so that its own location survives. A platform
    // error or any other std::exception is raised again through Fail at At, with Context placed
    // before its message.
    try {
        Body();
    } catch (const EDefinitionError&) {
        throw;
    } catch (const EPlatformError& E) {
        Fail(At, Context + E.Message());
    } catch (const std::exception& E) {
        Fail(At, Context + QString::fromUtf8(E.what()));
    }
}

QString TReader::ReadFileText(const QString& FileName)
{
    // A directory, FIFO or device is refused before opening (a FIFO without a writer would block); a
    // missing file gets the system's own message from the open below.
    if (QFileInfo::exists(FileName)) {
        try {
            RequireRegularFile(FileName);
        } catch (const EPlatformError& E) {
            throw EDefinitionError(FileName, 0, 0, E.Reason());
        }
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EDefinitionError(FileName, 0, 0, F.errorString());
    NoteInputFile(FileName);
    // The size check before reading refuses a large file without reading it. Reading MaxFileSize +
    // 1 bytes then catches a file whose reported size was smaller than its content, since one byte
    // past the limit is enough to know it is over.
    if (F.size() > MaxFileSize)
        throw EDefinitionError(FileName, 0, 0, QStringLiteral("file larger than %1 bytes").arg(MaxFileSize));
    const QByteArray Bytes = F.read(MaxFileSize + 1);
    if (F.error() != QFileDevice::NoError)
        throw EDefinitionError(FileName, 0, 0, F.errorString());
    if (Bytes.size() > MaxFileSize)
        throw EDefinitionError(FileName, 0, 0, QStringLiteral("file larger than %1 bytes").arg(MaxFileSize));
    // Decoding is strict: any invalid UTF-8 sequence sets hasError and the whole file is refused.
    QStringDecoder Decode(QStringDecoder::Utf8);
    const QString Text = Decode(Bytes);
    if (Decode.hasError())
        throw EDefinitionError(FileName, 0, 0, QStringLiteral("not UTF-8 text"));
    return Text;
}

TComponent* TReader::ReadFile(const QString& FileName, TComponent* Root, const QList<TComponent*>& Roots,
                              TComponent* Owner, bool HoldActivation)
{
    const QString Text = ReadFileText(FileName);
    // A fresh reader is made per file, so no state from an earlier read can carry over.
    TReader R(FileName);
    R.SetRoots(Roots);
    R.SetHoldActivation(HoldActivation);
    return R.Read(Text, Root, Owner);
}

TComponent* TReader::Read(const QString& Text, TComponent* Root, TComponent* Owner)
{
    // Clears anything left from an earlier Read on this reader. The parse may throw before any
    // component exists, and then nothing needs freeing.
    FLoaded.clear();
    FCreated.clear();
    FFixups.clear();
    const TDefObject D = TDefinitionParser(FFileName, Text).Parse();
    if (Root) {
        // A root passed in must match the text's root class by stored class name, ignoring case.
        // It is never added to FCreated, so a later failure never deletes it.
        if (StoredClassName(Root).compare(D.ClassName, Qt::CaseInsensitive) != 0)
            Fail(D.ClassAt,
                 QStringLiteral("expected class '%1', found '%2'").arg(StoredClassName(Root), D.ClassName));
    } else {
        const QString Class = FindRegisteredClass(D.ClassName);
        Root = Class.isEmpty() ? nullptr : CreateComponent(Class, Owner);
        if (!Root)
            Fail(D.ClassAt, QStringLiteral("unknown class '%1'").arg(D.ClassName));
        // The new root goes into FCreated at once, so that it is freed if anything later fails.
        FCreated.append(Root);
    }
    FRoot = Root;
    FNames.clear();
    // The index starts from the components already in the root's tree, so a name in the text that
    // collides with an existing child is refused.
    IndexTree(Root, FNames);
    // The root is removed because ReadObject inserts it again under the name from the text; left
    // in, a root named Form1 read from "object Form1: ..." would count as a duplicate of itself.
    FNames.remove(Root->Name().toLower(), Root);
    try {
        ReadObject(D, Root);
        FNames.clear();
        // Rebuilt from the finished tree, root included, so that Resolve sees every named
        // component as it now stands.
        IndexTree(Root, FNames);
        for (const TFixup& F : FFixups) {
            TComponent* Target = Resolve(F);
            // Looked up again by the Qt property name the fixup stored. The property was found on
            // the same class when the fixup was queued, so P is present.
            const auto P = TStoredProperty::Find(F.Object->metaObject(), QString::fromLatin1(F.Property));
            // A target of the wrong class is refused by SetObject and reported at the reference's
            // value.
            Guard(F.At, QString(), [&] { P->SetObject(F.Object, Target); });
        }
        FFixups.clear();
        // Parents first, as they were read; each component leaves the loading state in its own turn.
        for (TComponent* C : FLoaded) {
            // Loading is cleared just before each component's Loaded, so within its own Loaded a
            // component is no longer loading, while components later in the list still are.
            C->SetLoading(false);
            Guard(FWhere.value(C), QString(), [&] { C->Loaded(); });
        }
        // LoadFinished runs only after every component has had Loaded, so by then the whole tree
        // has been through Loaded.
        for (TComponent* C : FLoaded)
            Guard(FWhere.value(C), QString(), [&] { C->LoadFinished(); });
    } catch (...) {
        for (TComponent* C : FLoaded) {
            C->SetLoading(false);
            // What stays (a root passed in) leaves the held state the load put it in.
            try {
                C->LoadFinished();
            } catch (...) {
            }
        }
        // Free what this read created; the outermost created components take their children along.
        const QSet<TComponent*> Created(FCreated.cbegin(), FCreated.cend());
        QList<TComponent*> Top;
        // A created component whose owner was also created here is deleted along with that owner;
        // only those with an owner from outside are deleted directly. Example: a new root R with
        // child A and grandchild B gives Created {R, A, B} and Top {R}.
        for (TComponent* C : FCreated)
            if (!Created.contains(C->Owner()))
                Top.append(C);
        // The members are cleared before the deletions, so no list keeps pointers to freed
        // components.
        FLoaded.clear();
        FCreated.clear();
        FFixups.clear();
        FNames.clear();
        FWhere.clear();
        qDeleteAll(Top);
        throw;
    }
    FLoaded.clear();
    FCreated.clear();
    FNames.clear();
    FWhere.clear();
    return Root;
}

void TReader::ReadObject(const TDefObject& D, TComponent* C)
{
    // Unnamed components are exempt from the uniqueness check, so any number of them may exist.
    if (!D.Name.isEmpty()) {
        // Names are unique in the whole tree (references find components anywhere in it).
        if (FNames.contains(D.Name.toLower()))
            Fail(D.Where, QStringLiteral("duplicate component name '%1'").arg(D.Name));
        FNames.insert(D.Name.toLower(), C);
    }
    // The name is set even when empty, so reading into an existing root gives it the name from the
    // text.
    C->SetName(D.Name);
    // Activation is held before loading starts and before any property is set, so no setter acts
    // on an unheld component.
    if (FHoldActivation)
        C->SetActivationHeld(true);
    C->SetLoading(true);
    // Appended before the children are read, which gives the parents-first order that Loaded
    // follows.
    FLoaded.append(C);
    FWhere.insert(C, D.Where);
    // Properties come before children, so each child is created after its parent's properties are
    // set.
    for (const TDefProperty& P : D.Properties)
        ReadProperty(C, P);
    for (const TDefObject& ChildDef : D.Children) {
        const QString Class = FindRegisteredClass(ChildDef.ClassName);
        TComponent* Child = Class.isEmpty() ? nullptr : CreateComponent(Class, C);
        if (!Child)
            Fail(ChildDef.ClassAt, QStringLiteral("unknown class '%1'").arg(ChildDef.ClassName));
        // The child goes into FCreated before its own contents are read, so it is freed if they
        // fail.
        FCreated.append(Child);
        ReadObject(ChildDef, Child);
    }
}

void TReader::ReadProperty(TComponent* C, const TDefProperty& P)
{
    const QString ClassName = StoredClassName(C);
    auto Unknown = [&]() {
        // Fail never returns, so a call to Unknown ends the read of this property.
        Fail(P.Where, QStringLiteral("unknown property '%1' of %2").arg(Dotted(P.Path), ClassName));
    };
    QObject* Target = C;
    const qsizetype N = P.Path.size();
    // Every part of the path except the last names a nested object, walked from the component. For
    // example, "Frame.DrawTop" takes the object held by Frame and sets DrawTop on it.
    for (qsizetype I = 0; I + 1 < N; ++I) {
        const auto SP = TStoredProperty::Find(Target->metaObject(), P.Path[I]);
        // Special case: a path ending in "X.Strings", where X is the string-list property right
        // before the last part, sets X itself. For example, "Lines.Strings = (...)" fills Lines.
        if (SP && SP->Kind == TPropertyKind::pkStringList && I + 2 == N &&
            P.Path[N - 1].compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0) {
            Guard(P.ValueAt, QString(), [&] { SP->Set(Target, P.Value); });
            return;
        }
        if (!SP || SP->Kind != TPropertyKind::pkObject)
            Unknown();
        Target = SP->GetObject(Target);
        // A null nested object cannot take properties. The message names the path up to the part
        // that held null.
        if (!Target)
            Fail(P.Where, QStringLiteral("property '%1' of %2 holds no object")
                              .arg(Dotted(P.Path.mid(0, I + 1)), ClassName));
    }
    const QString Last = P.Path.last();
    if (const auto SP = TStoredProperty::Find(Target->metaObject(), Last)) {
        switch (SP->Kind) {
        // An object property cannot take a value directly. Fail never returns, so no break is
        // needed in these cases.
        case TPropertyKind::pkObject:
            Fail(P.ValueAt,
                 QStringLiteral("property '%1' is an object; set its properties as '%1.Name = ...'")
                     .arg(Dotted(P.Path)));
        case TPropertyKind::pkUnsupported:
            Fail(P.Where, QStringLiteral("property '%1' of %2 has a type the definition text cannot hold")
                              .arg(Dotted(P.Path), ClassName));
        case TPropertyKind::pkReference:
            // References wait for the whole text, because the target may come later in it or live
            // in another root. Only nil is applied at once.
            if (P.Value.Kind != TDefValue::vaIdent)
                Fail(P.ValueAt,
                     QStringLiteral("expected a component name for property '%1'").arg(Dotted(P.Path)));
            if (!SP->Meta.isWritable())
                Fail(P.Where, QStringLiteral("property '%1' is read-only").arg(Dotted(P.Path)));
            if (P.Value.Text.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
                SP->SetObject(Target, nullptr);
                return;
            }
            // The fixup stores the Qt property name rather than the text's spelling, and the
            // value's location for messages.
            FFixups.append({Target, QByteArray(SP->Meta.name()), P.Value.Text, P.ValueAt});
            return;
        default: {
            // The property's own messages name it.
            Guard(P.ValueAt, QString(), [&] { SP->Set(Target, P.Value); });
            // A handler name must name a registered handler of its event on an owner, checked now rather
            // than when the event first fires.
            const QString Signature =
                THandlerRegistry::DeclaredSignature(Target->metaObject(), SP->Meta.name());
            // The value checked is the one read back after setting, so the text the property
            // actually holds is what Refusal looks up. Owners are read before their children, so
            // Target's owner chain already exists.
            if (!Signature.isEmpty()) {
                const QString Why = THandlerRegistry::Refusal(Target, SP->Name(),
                                                              SP->Meta.read(Target).toString(), Signature);
                if (!Why.isEmpty())
                    Fail(P.ValueAt, Why);
            }
            return;
        }
        }
    }
    // The extra stored properties the class defines.
    auto* Persistent = qobject_cast<TPersistent*>(Target);
    // Only a TPersistent can define extra properties; any other object with no matching published
    // property makes the property unknown.
    if (!Persistent)
        Unknown();
    // Entries without a Read function are skipped, and the first case-insensitive name match wins.
    // Its errors get the property path in front, because Read's own messages need not name it.
    for (const TDefinedProperty& D : DefinedProperties(*Persistent))
        if (D.Read && D.Name.compare(Last, Qt::CaseInsensitive) == 0) {
            Guard(P.ValueAt, QStringLiteral("property '%1': ").arg(Dotted(P.Path)), [&] { D.Read(P.Value); });
            return;
        }
    Unknown();
}

TComponent* TReader::Resolve(const TFixup& F) const
{
    // A reference is either Name, searched in the root's tree and then among the other roots, or
    // Root.Name, searched only in that root's tree. Anything with more parts is refused.
    const QStringList Parts = F.Target.split(QLatin1Char('.'));
    TComponent* Top = FRoot;
    QString Name = Parts.last();
    if (Parts.size() > 2)
        Fail(F.At, QStringLiteral("expected a component name or Root.Name, found '%1'").arg(F.Target));
    if (Parts.size() == 2) {
        Top = nullptr;
        // The reader's own root is tried first, so a qualified reference may name it too and is
        // then resolved through FNames like an unqualified one.
        if (FRoot->Name().compare(Parts[0], Qt::CaseInsensitive) == 0)
            Top = FRoot;
        // The first matching other root wins, and null entries are skipped.
        for (TComponent* R : FRoots)
            if (!Top && R && R->Name().compare(Parts[0], Qt::CaseInsensitive) == 0)
                Top = R;
        if (!Top)
            Fail(F.At, QStringLiteral("unknown root '%1' in reference '%2'").arg(Parts[0], F.Target));
    }
    QList<TComponent*> Found;
    // The reader's root uses the index. Another root's tree is not indexed and is walked on each
    // reference.
    if (Top == FRoot)
        Found = FNames.values(Name.toLower());
    else
        FindInTree(Top, Name, Found);
    // Two components with the same name make the reference ambiguous rather than picking one. This
    // can happen in another root's tree, or in this one among components that existed before the
    // read.
    if (Found.size() > 1)
        Fail(F.At, QStringLiteral("ambiguous component name '%1'").arg(F.Target));
    if (Found.size() == 1)
        return Found.first();
    // Only an unqualified name falls back to the other roots themselves, so "Form2" alone can
    // refer to that root.
    if (Parts.size() == 1)
        for (TComponent* R : FRoots)
            if (R && R->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return R;
    Fail(F.At, QStringLiteral("unknown component '%1'").arg(F.Target));
}

} // namespace folio
