// folio eval / folio functions: compute an expression, list the function library.
#include "cli/command.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/library.h"
#include "platform/text/formatsettings.h"

#include <QLocale>
#include <algorithm>

namespace folio::cli {

namespace {

int RunEval(const QStringList& Args)
{
    QString LocaleName;
    QStringList Rest;
    for (qsizetype I = 0; I < Args.size(); ++I) {
        // "--" ends the options: what follows is the expression even when it starts with a minus sign.
        if (Args.at(I) == QLatin1String("--")) {
            Rest.append(Args.mid(I + 1));
            break;
        }
        if (Args.at(I) == QLatin1String("--locale")) {
            if (I + 1 >= Args.size()) {
                Err(QStringLiteral("folio eval: --locale needs a locale name\n"));
                return 2;
            }
            LocaleName = Args.at(++I);
        } else {
            Rest.append(Args.at(I));
        }
    }
    if (Rest.size() != 1) {
        Err(QStringLiteral("Usage: folio eval [--locale NAME] [--] 'EXPR'\n"));
        return 2;
    }
    if (!LocaleName.isEmpty()) {
        const QLocale L(LocaleName);
        const bool IsC = LocaleName == QLatin1String("C") || LocaleName == QLatin1String("POSIX");
        if (L == QLocale::c() && !IsC) {
            Err(QStringLiteral("folio eval: unknown locale '%1'\n").arg(LocaleName));
            return 2;
        }
        SetFormatSettings(TFormatSettings::FromLocale(L));
    }
    InitializeEvaluator();
    TQREvaluator E;
    E.Compile(Rest.first());
    const TQREvValue V = E.Compute();
    E.Discard();
    Out(QREvKindName(V.ValueKind) + QLatin1Char(' ') + QREvValueText(V) + QLatin1Char('\n'));
    // An error value is a result worth printing, but not a success.
    return V.IsError() ? 1 : 0;
}

int RunFunctions(const QStringList& Args)
{
    if (!Args.isEmpty()) {
        Err(QStringLiteral("Usage: folio functions\n"));
        return 2;
    }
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

const TCommandRegistration
    EvalCommand({QStringLiteral("eval"), QStringLiteral("eval [--locale NAME] [--] 'EXPR'"),
                 QStringLiteral("compute a report expression; print its kind and text"), RunEval});
const TCommandRegistration FunctionsCommand({QStringLiteral("functions"), QStringLiteral("functions"),
                                             QStringLiteral("list the expression functions by category"),
                                             RunFunctions});

} // namespace

} // namespace folio::cli
