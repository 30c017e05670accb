// folio definition check|print FILE: reads a stored definition, reports its faults, shows what it holds.
#include "cli/command.h"
#include "platform/core/classregistry.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "reports/registration.h"

#include <memory>

namespace folio::cli {

namespace {

void PrintTree(TComponent* C, int Level, QString& Out)
{
    Out += QString(Level * 2, QLatin1Char(' '));
    if (!C->Name().isEmpty())
        Out += C->Name() + QStringLiteral(": ");
    Out += StoredClassName(C) + QLatin1Char('\n');
    for (TComponent* Child : C->StoredComponents())
        PrintTree(Child, Level + 1, Out);
}

std::unique_ptr<TComponent> Load(const QStringList& Args)
{
    const QString File = TArguments(Args, {}).Words({QStringLiteral("FILE")}).first();
    RequireDefinitionFile(File);
    RegisterFolioClasses();
    // Checking and showing run nothing: datasets keep their stored Active without opening a table,
    // connecting or running SQL.
    return std::unique_ptr<TComponent>(TReader::ReadFile(File, nullptr, {}, nullptr, true));
}

int RunCheck(const QStringList& Args)
{
    const auto Root = Load(Args);
    QString Text;
    PrintTree(Root.get(), 0, Text);
    Out(Text);
    return 0;
}

int RunPrint(const QStringList& Args)
{
    const auto Root = Load(Args);
    Out(TWriter().Write(Root.get()));
    return 0;
}

const TCommandRegistration Check({QStringLiteral("definition check"), QStringLiteral("definition check FILE"),
                                  QStringLiteral("read a stored definition and print its component tree"),
                                  RunCheck});
const TCommandRegistration
    Print({QStringLiteral("definition print"), QStringLiteral("definition print FILE"),
           QStringLiteral("read a stored definition and print it as it would be written"), RunPrint});

} // namespace

} // namespace folio::cli
