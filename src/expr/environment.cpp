#include "expr/environment.h"

#include "expr/library.h"
#include "platform/core/errors.h"
#include "platform/text/datetimeformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>

namespace folio {

namespace {

// Set while an environment deactivates, so that the discards of its entries leave the global
// environment alone.
bool UnpreparingGlobal = false;

TQREvEnvironment* GGlobal = nullptr;
bool GFinalized = false;

struct TFinalizer
{
    ~TFinalizer() { FinalizeEvaluator(); }
};

QString QuotedText(const QString& Text)
{
    return QLatin1Char('\'') + Text + QLatin1Char('\'');
}

} // namespace

TQREvEnvironment::TQREvEnvironment(QObject* Parent) : TPersistent(Parent) {}

TQREvEnvironment::~TQREvEnvironment()
{
    Clear();
    FOwnedDataSets.reset();
}

QString TQREvEnvironment::Names(int Index) const
{
    return Index >= 0 && Index < Count() ? FEntries[static_cast<size_t>(Index)].Name : QString();
}

TQREvEmbeddedFunction* TQREvEnvironment::Objects(int Index) const
{
    return Index >= 0 && Index < Count() ? FEntries[static_cast<size_t>(Index)].Object.get() : nullptr;
}

int TQREvEnvironment::IndexOf(const QString& Name) const
{
    for (int I = 0; I < Count(); ++I)
        if (FEntries[static_cast<size_t>(I)].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

void TQREvEnvironment::Prepare(TQREvEmbeddedFunction& Entry)
{
    TQREvaluator* E = Entry.InnerEvaluator();
    E->SetSourceDataSets(DataSetsOrCreate());
    E->SetLocalEnvironment(this);
    E->Compile(Entry.Expression);
}

void TQREvEnvironment::DefineEntry(const QString& Name, const QString& Expression)
{
    const QString Upper = Name.toUpper();
    const int I = IndexOf(Upper);
    std::shared_ptr<TQREvEmbeddedFunction> Object;
    if (I < 0) {
        Object = std::make_shared<TQREvEmbeddedFunction>(Expression);
        FEntries.push_back({Upper, Object});
    } else if (!FEntries[static_cast<size_t>(I)].Object) {
        // A name read without its expression takes this one rather than staying unusable.
        Object = std::make_shared<TQREvEmbeddedFunction>(Expression);
        FEntries[static_cast<size_t>(I)].Object = Object;
    } else {
        return;
    }
    if (IsActive())
        Prepare(*Object);
}

void TQREvEnvironment::RemoveEntry(const QString& Name)
{
    const int I = IndexOf(Name);
    if (I >= 0)
        FEntries.erase(FEntries.begin() + I);
}

std::unique_ptr<TQREvElement> TQREvEnvironment::EntryElement(const QString& Name) const
{
    const int I = IndexOf(Name.toUpper());
    if (I < 0 || !FEntries[static_cast<size_t>(I)].Object)
        return std::make_unique<TQREvElementError>(QRMessage(QRText::UnknownFunction, Name));
    return std::make_unique<TQREvElementWrapper>(FEntries[static_cast<size_t>(I)].Object);
}

void TQREvEnvironment::EntryValue(const QString& Name, TQREvValue& Value) const
{
    TQREvEmbeddedFunction* F = Objects(IndexOf(Name.toUpper()));
    if (!F) {
        Value = TQREvValue::Error();
        return;
    }
    TQRFiFo Unused;
    F->Produce(Unused, Value);
}

TQREvElement* TQREvEnvironment::EntryConstant(const QString& Name) const
{
    TQREvEmbeddedFunction* F = Objects(IndexOf(Name.toUpper()));
    return F ? F->ElementAt(0) : nullptr;
}

void TQREvEnvironment::SetConstantText(TQREvElement* Element, const QString& Text)
{
    if (Element && Element->Tag == TQREvElement::TTag::String)
        static_cast<TQREvElementString*>(Element)->SetLiteral(Text);
}

void TQREvEnvironment::SetConstantInteger(TQREvElement* Element, qint32 N)
{
    if (Element && Element->Tag == TQREvElement::TTag::Constant)
        static_cast<TQREvElementConstant*>(Element)->Constant = TQREvValue::Integer(N);
}

void TQREvEnvironment::SetConstantValue(TQREvElement* Element, const TQREvValue& Value)
{
    if (!Element)
        return;
    if (Element->Tag == TQREvElement::TTag::Constant)
        static_cast<TQREvElementConstant*>(Element)->Constant = Value;
    else if (Element->Tag == TQREvElement::TTag::String && Value.ValueKind == vkString)
        static_cast<TQREvElementString*>(Element)->SetLiteral(Value.StrValue);
}

void TQREvEnvironment::Activate()
{
    ++FActivationCount;
    if (FActivationCount != 1)
        return;
    // Entries may refer to each other in any order: a reference compiles into a wrapper of the entry
    // object, which exists already. Entries defined while preparing are prepared by DefineEntry.
    for (size_t I = 0; I < FEntries.size(); ++I)
        if (const std::shared_ptr<TQREvEmbeddedFunction> F = FEntries[I].Object)
            Prepare(*F);
}

void TQREvEnvironment::Deactivate()
{
    if (this == GGlobal && UnpreparingGlobal)
        return;
    if (FActivationCount <= 0)
        return; // unbalanced: nothing is compiled to discard
    const bool Was = UnpreparingGlobal;
    UnpreparingGlobal = true;
    --FActivationCount;
    if (FActivationCount == 0)
        for (const TEntry& E : FEntries)
            if (E.Object && E.Object->InnerEvaluator()->IsCompiled())
                E.Object->InnerEvaluator()->Discard();
    UnpreparingGlobal = Was;
}

void TQREvEnvironment::SetSourceDataSets(TQRDataSetList* Value)
{
    if (FOwnedDataSets && FOwnedDataSets.get() == FSourceDataSets && FSourceDataSets != Value) {
        // The entries still point at the owned list; hand them the new one before it goes.
        for (const TEntry& E : FEntries)
            if (E.Object && E.Object->InnerEvaluator()->SourceDataSets() == FOwnedDataSets.get())
                E.Object->InnerEvaluator()->SetSourceDataSets(Value);
        FOwnedDataSets.reset();
    }
    FSourceDataSets = Value;
}

TQRDataSetList* TQREvEnvironment::DataSetsOrCreate()
{
    if (!FSourceDataSets) {
        FOwnedDataSets = std::make_unique<TQRDataSetList>();
        FSourceDataSets = FOwnedDataSets.get();
    }
    return FSourceDataSets;
}

void TQREvEnvironment::Clear()
{
    while (!FEntries.empty())
        FEntries.pop_back();
}

QStringList TQREvEnvironment::Strings() const
{
    QStringList L;
    for (const TEntry& E : FEntries)
        L.append(E.Name);
    return L;
}

void TQREvEnvironment::SetStrings(const QStringList& Value)
{
    Clear();
    for (const QString& N : Value)
        FEntries.push_back({N, nullptr});
}

void TQREvEnvironment::DefineProperties(TFiler& Filer)
{
    Filer.DefineProperty(
        QStringLiteral("DATA"), [this](const TDefValue& V) { ReadData(V); }, [this] { return WriteData(); },
        true);
}

void TQREvEnvironment::ReadData(const TDefValue& Value)
{
    if (Value.Kind != TDefValue::vaList)
        throw EPlatformError(QString(),
                             QStringLiteral("DATA of %1: a list of expression texts expected")
                                 .arg(objectName().isEmpty() ? QStringLiteral("environment") : objectName()));
    for (int K = 0; K < Value.List.size(); ++K) {
        const TDefValue& Item = Value.List.at(K);
        if (Item.Kind != TDefValue::vaString)
            throw EPlatformError(QString(),
                                 QStringLiteral("DATA item %1: an expression text expected").arg(K));
        if (K >= Count())
            throw EPlatformError(QString(), QStringLiteral("List index out of bounds (%1)").arg(K));
        TEntry& E = FEntries[static_cast<size_t>(K)];
        if (!E.Object) {
            E.Object = std::make_shared<TQREvEmbeddedFunction>(Item.Text);
            if (IsActive())
                Prepare(*E.Object);
        }
    }
}

TDefValue TQREvEnvironment::WriteData() const
{
    QList<TDefValue> L;
    for (const TEntry& E : FEntries)
        L.append(TDefValue::FromString(E.Object ? E.Object->Expression : QString()));
    return TDefValue::FromList(L);
}

TQREvEnvironment* GlobalEnvironment()
{
    if (!GGlobal && !GFinalized) {
        static TFinalizer Finalizer;
        BuiltinFunctions();
        GGlobal = new TQREvEnvironment;
        GGlobal->setObjectName(QStringLiteral("GlobalEnvironment"));
        const QDateTime Now = QDateTime::currentDateTime();
        GGlobal->DefineEntry(QStringLiteral("AppStartTime"), QuotedText(TimeToStr(Now)));
        GGlobal->DefineEntry(QStringLiteral("AppStartDate"), QuotedText(DateToStr(Now)));
        GGlobal->DefineEntry(QStringLiteral("AppName"),
                             QuotedText(QGuiApplication::applicationDisplayName()));
    }
    return GGlobal;
}

void InitializeEvaluator()
{
    GlobalEnvironment();
}

void FinalizeEvaluator()
{
    // Cleared before the entries go, so that their discards no longer reach it.
    TQREvEnvironment* G = GGlobal;
    GGlobal = nullptr;
    GFinalized = true;
    delete G;
}

} // namespace folio
