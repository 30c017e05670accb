// folio eval / folio functions: compute an expression, list the function library.
#include "cli/command.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/library.h"
#include "expr/runtotals.h"
#include "platform/text/formatsettings.h"

#include <QLocale>
#include <algorithm>

namespace folio::cli {

namespace {

// Whether the expression has a double quote outside its single-quoted strings.
bool HasDoubleQuotedText(const QString& Expression)
{
    bool InString = false;
    for (QChar C : Expression) {
        if (C == QLatin1Char('\''))
            InString = !InString;
        else if (C == QLatin1Char('"') && !InString)
            return true;
    }
    return false;
}

int RunEval(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--locale")}, QStringLiteral("NAME")}});
    const QString Expression = A.Words({QStringLiteral("EXPR")}).first();
    const QString LocaleName = A.Value(QStringLiteral("--locale"));
    if (!LocaleName.isEmpty()) {
        const QLocale L(LocaleName);
        const bool IsC = LocaleName == QLatin1String("C") || LocaleName == QLatin1String("POSIX");
        if (L == QLocale::c() && !IsC)
            throw EUsage(QStringLiteral("unknown locale '%1'").arg(LocaleName));
        SetFormatSettings(TFormatSettings::FromLocale(L));
    }
    InitializeEvaluator();
    // PAGECOUNT is known here too, to say that only a double-pass build gives it.
    RegisterRunFunctions();
    TQREvaluator E;
    E.Compile(Expression);
    const TQREvValue V = E.Compute();
    E.Discard();
    Out(QREvKindName(V.ValueKind) + QLatin1Char(' ') + QREvValueText(V) + QLatin1Char('\n'));
    // The language has single-quoted strings only; a double quote is the usual slip of other languages.
    if (V.IsError() && HasDoubleQuotedText(Expression))
        Err(QStringLiteral(
            "folio eval: strings are written in single quotes ('abc'), not in double quotes\n"));
    // An error value is a result worth printing, but not a success.
    return V.IsError() ? 1 : 0;
}

int RunFunctions(const QStringList& Args)
{
    TArguments(Args, {}).Words({});
    RegisterRunFunctions();
    const TQRFunctionLibrary& L = BuiltinFunctions();
    int Width = 0;
    for (int I = 0; I < L.Count(); ++I)
        Width = std::max(Width, static_cast<int>(L.EntryAt(I)->Prototype().size()));
    QString T;
    // Category 0 ("All") is the whole list; each function is listed under its own category.
    for (int C = 1; C < FunctionCategoryCount(); ++C) {
        QString Block;
        for (int I = 0; I < L.Count(); ++I) {
            const TQRLibraryEntry* E = L.EntryAt(I);
            if (E->Category() == C)
                Block += QStringLiteral("  ") + E->Prototype().leftJustified(Width + 2) + E->Sentence() +
                         QLatin1Char('\n');
        }
        if (!Block.isEmpty())
            T += (T.isEmpty() ? QString() : QStringLiteral("\n")) + FunctionCategoryName(C) +
                 QLatin1Char('\n') + Block;
    }
    Out(T);
    return 0;
}

const TCommandRegistration EvalCommand(
    {QStringLiteral("eval"), QStringLiteral("eval [--locale NAME] [--] 'EXPR'"),
     QStringLiteral("compute a report expression; print its kind and text"), RunEval,
     QStringLiteral("Prints the value's kind and text (\"FLOAT 3.5\", \"STRING abc\"). Strings are\n"
                    "written in single quotes: folio eval \"UPPER('abc') + 'd'\". Exits with 1\n"
                    "when the value is an error.\n\n"
                    "Options:\n"
                    "  --locale NAME  format numbers and dates as the locale NAME does (de_DE)\n"
                    "  --             ends the options, for an expression that starts with -\n")});
const TCommandRegistration FunctionsCommand({QStringLiteral("functions"), QStringLiteral("functions"),
                                             QStringLiteral("list the expression functions by category"),
                                             RunFunctions});

} // namespace

} // namespace folio::cli
