#pragma once
// Environments: named expressions usable by name in other expressions (the global one and a report's).

#include "expr/embeddedfunction.h"
#include "expr/evaluator.h"
#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace folio {

// A list of named expressions. Names are stored upper-cased; each entry's object is its
// TQREvEmbeddedFunction, owned here. While active every entry is compiled. Stored as "Strings" (the
// names) and "DATA" (the expressions in the same order).
class FOLIO_EXPORT TQREvEnvironment : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
public:
    explicit TQREvEnvironment(QObject* Parent = nullptr);
    ~TQREvEnvironment() override;

    // Adds an entry under the upper-cased name unless one of that name exists; compiles it at once
    // while the environment is active.
    void DefineEntry(const QString& Name, const QString& Expression);
    void RemoveEntry(const QString& Name);
    // A new element standing for the entry (the caller owns it), or an error element "Unknown function".
    std::unique_ptr<TQREvElement> EntryElement(const QString& Name) const;
    // The entry's current value; an error value without a message when there is no such entry.
    void EntryValue(const QString& Name, TQREvValue& Value) const;
    // The first element of the entry's compiled queue (its constant or literal), or null.
    TQREvElement* EntryConstant(const QString& Name) const;

    // Overwrite the value an entry's head element yields; an element of another class is left alone.
    static void SetConstantText(TQREvElement* Element, const QString& Text);
    static void SetConstantInteger(TQREvElement* Element, qint32 N);
    static void SetConstantValue(TQREvElement* Element, const TQREvValue& Value);

    void Activate();
    void Deactivate();
    bool IsActive() const { return FActivationCount > 0; }
    int ActivationCount() const { return FActivationCount; }

    TQRDataSetList* SourceDataSets() const { return FSourceDataSets; }
    void SetSourceDataSets(TQRDataSetList* Value);
    TQRDataSetList* DataSetsOrCreate();

    // Removes every entry, the last first.
    void Clear();
    int Count() const { return static_cast<int>(FEntries.size()); }
    QString Names(int Index) const;
    // The entry object at Index (null for a name read without its expression).
    TQREvEmbeddedFunction* Objects(int Index) const;
    // Position of the entry of that name (case-insensitive), or -1.
    int IndexOf(const QString& Name) const;

    // The names, in order; setting them clears the environment first (the stored form's first step).
    QStringList Strings() const;
    void SetStrings(const QStringList& Value);

    void DefineProperties(TFiler& Filer) override;

private:
    struct TEntry
    {
        QString Name;
        std::shared_ptr<TQREvEmbeddedFunction> Object;
    };
    void Prepare(TQREvEmbeddedFunction& Entry);
    void ReadData(const TDefValue& Value);
    TDefValue WriteData() const;

    std::vector<TEntry> FEntries;
    int FActivationCount = 0;
    std::unique_ptr<TQRDataSetList> FOwnedDataSets;
    TQRDataSetList* FSourceDataSets = nullptr;
};

// The engine-wide environment with "AppStartTime", "AppStartDate" and "AppName", created on first use
// (after BuiltinFunctions); null once the program has ended.
FOLIO_EXPORT TQREvEnvironment* GlobalEnvironment();
// Creates the function library and the global environment now, so that their start values are those of
// program start. Called by the engine's start-up; harmless to call again.
FOLIO_EXPORT void InitializeEvaluator();
// Frees the global environment (program end). Also done automatically at exit.
FOLIO_EXPORT void FinalizeEvaluator();

} // namespace folio
