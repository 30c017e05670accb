// folio: the headless tool. Dispatches to the subcommands registered by the cmd_*.cpp sources, and answers
// "folio help [COMMAND]", "folio COMMAND --help" and wrong invocations the same way for every command.
#include "cli/command.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace folio::cli {

namespace {
QList<TCommand>& Registry()
{
    static QList<TCommand> R;
    return R;
}

constexpr int Columns = 80;

// Prefix followed by Text, broken into lines of at most Width characters at blanks; later lines start with
// Indent blanks.
QString Wrap(const QString& Prefix, const QString& Text, int Width, int Indent)
{
    QString Out, Line = Prefix;
    bool Fresh = true; // nothing but the prefix or the indent on the line yet
    for (const QString& Word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!Fresh && Line.size() + 1 + Word.size() > Width) {
            Out += Line + QLatin1Char('\n');
            Line = QString(Indent, QLatin1Char(' '));
            Fresh = true;
        }
        if (!Fresh)
            Line += QLatin1Char(' ');
        Line += Word;
        Fresh = false;
    }
    return Out + Line + QLatin1Char('\n');
}

// "usage: folio NAME ARGS", wrapped at option boundaries under the first argument.
QString UsageLine(const TCommand& C)
{
    const QString Head = QStringLiteral("usage: folio ") + C.Name + QLatin1Char(' ');
    const QString Args = C.Usage.mid(C.Name.size()).trimmed();
    // Bracketed options stay whole: break only at blanks outside brackets.
    QStringList Pieces;
    QString Piece;
    int Depth = 0;
    for (QChar Ch : Args) {
        if (Ch == QLatin1Char('['))
            ++Depth;
        else if (Ch == QLatin1Char(']'))
            --Depth;
        if (Ch == QLatin1Char(' ') && Depth == 0) {
            Pieces << Piece;
            Piece.clear();
        } else
            Piece += Ch;
    }
    if (!Piece.isEmpty())
        Pieces << Piece;
    QString Out, Line = Head.trimmed();
    const qsizetype Indent = Head.size();
    for (const QString& P : std::as_const(Pieces)) {
        if (Line.size() + 1 + P.size() > Columns && Line.trimmed().size() > 0 && Line.size() > Indent) {
            Out += Line + QLatin1Char('\n');
            Line = QString(Indent - 1, QLatin1Char(' '));
        }
        Line += QLatin1Char(' ') + P;
    }
    return Out + Line + QLatin1Char('\n');
}

QString CommandHelp(const TCommand& C)
{
    QString T = UsageLine(C) + QLatin1Char('\n');
    QString Summary = C.Summary;
    if (!Summary.isEmpty())
        Summary[0] = Summary[0].toUpper();
    T += Wrap(QString(), Summary + QLatin1Char('.'), Columns, 0);
    if (!C.Details.isEmpty())
        T += QLatin1Char('\n') + C.Details;
    if (!T.endsWith(QLatin1Char('\n')))
        T += QLatin1Char('\n');
    return T;
}

QList<TCommand> SortedCommands()
{
    QList<TCommand> L = Registry();
    std::sort(L.begin(), L.end(), [](const TCommand& A, const TCommand& B) { return A.Name < B.Name; });
    return L;
}

QString GeneralHelp()
{
    const QList<TCommand> L = SortedCommands();
    qsizetype W = 0;
    for (const TCommand& C : L)
        if (!C.Summary.isEmpty())
            W = std::max(W, C.Name.size());
    QString T = QStringLiteral("usage: folio COMMAND [ARGS...]\n"
                               "       folio help [COMMAND]\n\n"
                               "Reads, builds, checks and converts the files of the Folio report engine.\n\n"
                               "Commands:\n");
    const int Indent = static_cast<int>(W) + 4;
    for (const TCommand& C : L)
        if (!C.Summary.isEmpty())
            T += Wrap(QStringLiteral("  ") + C.Name.leftJustified(W) + QStringLiteral("  "), C.Summary,
                      Columns, Indent);
    T += QStringLiteral("\nOptions:\n"
                        "  --help     show this help ('folio help COMMAND' for one command's)\n"
                        "  --version  show the version\n\n"
                        "Errors go to standard error. Exit codes: 0 done, 1 failed, 2 wrong invocation.\n");
    return T;
}

// Edit distance between two words (insertions, deletions, substitutions).
int Distance(const QString& A, const QString& B)
{
    QList<int> Row(B.size() + 1);
    for (int J = 0; J <= B.size(); ++J)
        Row[J] = J;
    for (int I = 1; I <= A.size(); ++I) {
        int Diagonal = Row[0];
        Row[0] = I;
        for (int J = 1; J <= B.size(); ++J) {
            const int Above = Row[J];
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
            Diagonal = Above;
        }
    }
    return Row[B.size()];
}

// The words a first word can be followed by ("emf" -> "dump", "render"), empty when it is no group.
QStringList GroupMembers(const QString& First)
{
    QStringList Members;
    for (const TCommand& C : Registry()) {
        const QStringList Words = C.Name.split(QLatin1Char(' '));
        if (Words.size() == 2 && Words[0] == First)
            Members << Words[1];
    }
    Members.sort();
    return Members;
}

// The command whose name the words start with, the longest name winning ("emf dump" before "emf").
const TCommand* FindCommand(const QStringList& Args, int& Words)
{
    const TCommand* Best = nullptr;
    Words = 0;
    for (const TCommand& C : Registry()) {
        const QStringList Name = C.Name.split(QLatin1Char(' '));
        if (Name.size() <= Args.size() && Args.mid(0, Name.size()) == Name && Name.size() > Words) {
            Best = &C;
            Words = static_cast<int>(Name.size());
        }
    }
    return Best;
}

// "unknown command 'renderr'; did you mean 'render'?" for the words that name no command.
int UnknownCommand(const QStringList& Args)
{
    const QStringList Members = GroupMembers(Args.value(0));
    if (!Members.isEmpty() && Args.size() < 2) {
        Err(QStringLiteral("folio: '%1' needs one of: %2\nsee 'folio help'\n")
                .arg(Args[0], Members.join(QStringLiteral(", "))));
        return 2;
    }
    const QString Asked = Members.isEmpty() ? Args.value(0) : Args.mid(0, 2).join(QLatin1Char(' '));
    // The nearest name, when it is near enough to be a slip of the fingers.
    QString Nearest;
    int Best = std::max<int>(2, static_cast<int>(Asked.size()) / 3) + 1;
    for (const TCommand& C : Registry()) {
        if (C.Summary.isEmpty())
            continue;
        const int D = Distance(Asked, C.Name);
        if (D < Best) {
            Best = D;
            Nearest = C.Name;
        }
    }
    QString T = QStringLiteral("folio: unknown command '%1'").arg(Asked);
    if (!Nearest.isEmpty())
        T += QStringLiteral("; did you mean '%1'?").arg(Nearest);
    Err(T + QStringLiteral("\nsee 'folio help' for the list of commands\n"));
    return 2;
}

int Help(const QStringList& Topic)
{
    if (Topic.isEmpty()) {
        Out(GeneralHelp());
        return 0;
    }
    int Words = 0;
    if (const TCommand* C = FindCommand(Topic, Words); C && Words == Topic.size()) {
        Out(CommandHelp(*C));
        return 0;
    }
    // "folio help emf": every command of the group.
    if (Topic.size() == 1 && !GroupMembers(Topic[0]).isEmpty()) {
        QString T;
        for (const TCommand& C : SortedCommands())
            if (C.Name.startsWith(Topic[0] + QLatin1Char(' ')))
                T += (T.isEmpty() ? QString() : QStringLiteral("\n")) + CommandHelp(C);
        Out(T);
        return 0;
    }
    return UnknownCommand(Topic);
}

// Whether the words ask for the command's help: --help or -h before any "--".
bool AsksHelp(const QStringList& Args)
{
    for (const QString& A : Args) {
        if (A == QLatin1String("--"))
            return false;
        if (A == QLatin1String("--help") || A == QLatin1String("-h"))
            return true;
    }
    return false;
}

// Every command runs headless and needs no runtime folder, so the platform's complaint that the session
// has none (machines without a desktop login) is noise in a tool's output. Everything else passes.
QtMessageHandler PreviousHandler = nullptr;
void FilterMessages(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
        Message.startsWith(QLatin1String("QStandardPaths: runtime directory")))
        return;
    if (PreviousHandler)
        PreviousHandler(Type, Context, Message);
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

namespace {
QString* GErrCapture = nullptr;
}

void CaptureErr(QString* Capture)
{
    GErrCapture = Capture;
}

void Err(const QString& Text)
{
    if (GErrCapture) {
        GErrCapture->append(Text);
        return;
    }
    const QByteArray B = Text.toUtf8();
    std::fwrite(B.constData(), 1, static_cast<size_t>(B.size()), stderr);
}

// ---- arguments

TArguments::TArguments(const QStringList& Args, const QList<TOption>& Options) : FOptions(Options)
{
    bool OptionsEnded = false;
    for (qsizetype I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        const bool LooksLikeOption =
            A.size() >= 2 && A[0] == QLatin1Char('-') && (A[1] == QLatin1Char('-') || A[1].isLetter());
        if (OptionsEnded || !LooksLikeOption) {
            FWords << A;
            continue;
        }
        if (A == QLatin1String("--")) {
            OptionsEnded = true;
            continue;
        }
        QString Name = A;
        std::optional<QString> Inline;
        if (const qsizetype Eq = A.indexOf(QLatin1Char('=')); A.startsWith(QLatin1String("--")) && Eq > 2) {
            Name = A.left(Eq);
            Inline = A.mid(Eq + 1);
        }
        const TOption* O = Find(Name);
        if (!O)
            throw EUsage(QStringLiteral("unknown option %1").arg(Name));
        if (O->Value.isEmpty()) {
            if (Inline)
                throw EUsage(QStringLiteral("%1 takes no value").arg(Name));
            FValues.insert(O->Names.first(), QString());
        } else {
            if (!Inline && I + 1 >= Args.size())
                throw EUsage(QStringLiteral("%1 needs a value (%1 %2)").arg(Name, O->Value));
            const QString V = Inline ? *Inline : Args[++I];
            FValues.insert(O->Names.first(), V);
            FAllValues[O->Names.first()].append(V);
        }
    }
}

const TOption* TArguments::Find(const QString& Name) const
{
    for (const TOption& O : FOptions)
        if (O.Names.contains(Name))
            return &O;
    return nullptr;
}

bool TArguments::Has(const QString& Name) const
{
    const TOption* O = Find(Name);
    return O && FValues.contains(O->Names.first());
}

QString TArguments::Value(const QString& Name, const QString& Default) const
{
    const TOption* O = Find(Name);
    return O ? FValues.value(O->Names.first(), Default) : Default;
}

QStringList TArguments::Values(const QString& Name) const
{
    const TOption* O = Find(Name);
    return O ? FAllValues.value(O->Names.first()) : QStringList();
}

QString TArguments::Required(const QString& Name) const
{
    const TOption* O = Find(Name);
    if (!O || !FValues.contains(O->Names.first()))
        throw EUsage(QStringLiteral("missing %1 %2").arg(Name, O ? O->Value : QString()));
    return FValues.value(O->Names.first());
}

int TArguments::IntValue(const QString& Name, int Min, int Max, int Default) const
{
    if (!Has(Name))
        return Default;
    const QString Text = Value(Name);
    bool Ok = false;
    const int V = Text.toInt(&Ok);
    if (!Ok || V < Min || V > Max)
        throw EUsage(QStringLiteral("%1 wants a whole number from %2 to %3, not '%4'")
                         .arg(Name)
                         .arg(Min)
                         .arg(Max)
                         .arg(Text));
    return V;
}

QStringList TArguments::Words(const QStringList& Names) const
{
    if (FWords.size() > Names.size())
        throw EUsage(QStringLiteral("unexpected argument '%1'").arg(FWords[Names.size()]));
    if (FWords.size() < Names.size())
        throw EUsage(QStringLiteral("missing %1").arg(Names[FWords.size()]));
    return FWords;
}

// ---- file kinds

void RequireDefinitionFile(const QString& Path)
{
    // A missing file, a folder or a device get their own messages from the reader.
    if (!QFile::exists(Path))
        return;
    RequireRegularFile(Path);
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return;
    // The text form starts with its root component; blank lines and a UTF-8 byte-order mark may come first.
    QByteArray Head = F.read(4096);
    if (Head.startsWith("\xEF\xBB\xBF"))
        Head.remove(0, 3);
    const QByteArray First = Head.trimmed().left(9).toLower();
    if (!First.startsWith("object") && !First.startsWith("inherited") && !First.startsWith("inline"))
        throw EFileKindError(Path, QStringLiteral("a report definition"),
                             QStringLiteral("it does not start with 'object'"));
}

int RunCommandLine(const QStringList& Args)
{
    int Words = 0;
    const TCommand* Command = FindCommand(Args, Words);
    if (!Command)
        return UnknownCommand(Args);
    const QStringList Rest = Args.mid(Words);
    if (AsksHelp(Rest)) {
        Out(CommandHelp(*Command));
        return 0;
    }
    // A batch tool never writes an output over one of its inputs (the definition, a table, the report).
    folio::SetGuardOutputs(true);
    try {
        return Command->Run(Rest);
    } catch (const folio::EOutputIsInput& E) {
        Err(QStringLiteral("folio: %1\n").arg(E.Message()));
        return 2;
    } catch (const EUsage& E) {
        Err(QStringLiteral("folio %1: %2\n").arg(Command->Name, QString::fromUtf8(E.what())) +
            UsageLine(*Command) + QStringLiteral("see 'folio help %1'\n").arg(Command->Name));
        return 2;
    } catch (const std::exception& E) {
        Err(QStringLiteral("folio: %1\n").arg(QString::fromUtf8(E.what())));
        return 1;
    }
}

} // namespace folio::cli

int main(int argc, char** argv)
{
    using namespace folio::cli;
    PreviousHandler = qInstallMessageHandler(FilterMessages);
    // Fonts and text metrics need a GUI application; the tool never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    QStringList Args = App.arguments().mid(1);
    if (Args.isEmpty()) {
        Err(QStringLiteral("folio: no command given\n") + GeneralHelp());
        return 2;
    }
    if (Args.first() == QLatin1String("--help") || Args.first() == QLatin1String("-h"))
        return Help({});
    if (Args.first() == QLatin1String("help"))
        return Help(Args.mid(1));
    if (Args.first() == QLatin1String("--version")) {
        Out(QStringLiteral("folio " FOLIO_VERSION "\n"));
        return 0;
    }
    if (Args.first().startsWith(QLatin1Char('-'))) {
        Err(QStringLiteral("folio: unknown option %1\nusage: folio COMMAND [ARGS...]; see 'folio help'\n")
                .arg(Args.first()));
        return 2;
    }
    return RunCommandLine(Args);
}
