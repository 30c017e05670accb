// folio: the headless tool. Dispatches to the subcommands registered by the cmd_*.cpp sources.
#include "cli/command.h"
#include "platform/core/fileaccess.h"

#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace folio::cli {

namespace {
QList<TCommand>& Registry()
{
    static QList<TCommand> R;
    return R;
}
} // namespace

TCommandRegistration::TCommandRegistration(TCommand Command)
{
    Registry().append(std::move(Command));
}

const QList<TCommand>& Commands()
{
    return Registry();
}

void Out(const QString& Text)
{
    const QByteArray B = Text.toUtf8();
    std::fwrite(B.constData(), 1, static_cast<size_t>(B.size()), stdout);
}

void Err(const QString& Text)
{
    const QByteArray B = Text.toUtf8();
    std::fwrite(B.constData(), 1, static_cast<size_t>(B.size()), stderr);
}

static void PrintHelp()
{
    QList<TCommand> L = Commands();
    std::sort(L.begin(), L.end(), [](const TCommand& A, const TCommand& B) { return A.Name < B.Name; });
    QString T = QStringLiteral("Usage: folio COMMAND [ARGS...]\n\nCommands:\n");
    int W = 0;
    for (const TCommand& C : L)
        W = std::max(W, static_cast<int>(C.Usage.size()));
    for (const TCommand& C : L)
        T += QStringLiteral("  ") + C.Usage.leftJustified(W + 2) + C.Summary + QLatin1Char('\n');
    T += QStringLiteral("\nOptions:\n  --help     show this help\n  --version  show the version\n");
    Out(T);
}

} // namespace folio::cli

int main(int argc, char** argv)
{
    using namespace folio::cli;
    // Fonts and text metrics need a GUI application; the tool never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    QStringList Args = App.arguments().mid(1);
    if (Args.isEmpty() || Args.first() == QLatin1String("--help") || Args.first() == QLatin1String("-h")) {
        PrintHelp();
        return Args.isEmpty() ? 2 : 0;
    }
    if (Args.first() == QLatin1String("--version")) {
        Out(QStringLiteral("folio " FOLIO_VERSION "\n"));
        return 0;
    }
    // The longest registered name that the words start with wins ("emf dump" before "emf").
    const TCommand* Best = nullptr;
    int BestWords = 0;
    for (const TCommand& C : Commands()) {
        const QStringList Words = C.Name.split(QLatin1Char(' '));
        if (Words.size() <= Args.size() && Args.mid(0, Words.size()) == Words && Words.size() > BestWords) {
            Best = &C;
            BestWords = Words.size();
        }
    }
    if (!Best) {
        Err(QStringLiteral("folio: unknown command '%1'; see folio --help\n")
                .arg(Args.join(QLatin1Char(' '))));
        return 2;
    }
    // A batch tool never writes an output over one of its inputs (the definition, a table, the report).
    folio::SetGuardOutputs(true);
    try {
        return Best->Run(Args.mid(BestWords));
    } catch (const folio::EOutputIsInput& E) {
        Err(QStringLiteral("folio: %1\n").arg(E.Message()));
        return 2;
    } catch (const std::exception& E) {
        Err(QStringLiteral("folio: %1\n").arg(QString::fromUtf8(E.what())));
        return 1;
    }
}
