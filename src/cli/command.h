#pragma once
// Subcommands of the folio tool: each cmd_*.cpp registers its own with a TCommandRegistration.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace folio {
class TMetafile;
class TQRCustomReport;
class TQRPageList;
} // namespace folio

namespace folio::cli {

// Runs with the words after the command's name; returns the exit code. Output goes to stdout, errors to
// stderr (both UTF-8).
using TCommandRun = std::function<int(const QStringList& Args)>;

struct TCommand
{
    TCommand(QString Name, QString Usage, QString Summary, TCommandRun Run, QString Details = QString())
        : Name(std::move(Name)), Usage(std::move(Usage)), Summary(std::move(Summary)), Run(std::move(Run)),
          Details(std::move(Details))
    {
    }
    QString Name;    // one or two words: "info", "emf dump"
    QString Usage;   // "emf dump FILE"
    QString Summary; // one line for "folio help"; empty for a command that programs use, not people
    TCommandRun Run;
    QString Details; // what "folio help NAME" shows below the usage: the options, one a line, and notes
};

// A wrong invocation: the dispatcher prints "folio: WHAT", the command's usage line and exits with 2.
class EUsage : public std::runtime_error
{
public:
    explicit EUsage(const QString& What) : std::runtime_error(What.toStdString()) {}
};

// One option a command takes: its names ("-o", "--output") and, for an option with a value, the value's
// name as the usage shows it ("FILE.QRP"); a flag has none.
struct TOption
{
    QStringList Names;
    QString Value;
};

// The words after a command's name, taken apart by its options. Options may come in any order and
// between the other words; "--name=value" is "--name value"; "--" ends the options. A word that starts with
// "-" and a letter, or with "--", is an option; "-3" is a word (an expression may start with a minus).
// Every fault raises EUsage naming it: "unknown option --bogus", "-o needs a value", "missing -o OUTPUT",
// "missing FILE", "unexpected argument 'x'".
class TArguments
{
public:
    TArguments(const QStringList& Args, const QList<TOption>& Options);

    bool Has(const QString& Name) const;
    QString Value(const QString& Name, const QString& Default = QString()) const;
    // Every value of an option that may be given more than once ("--param A=1 --param B=2"), in order;
    // Value gives the last.
    QStringList Values(const QString& Name) const;
    // The value of a required option.
    QString Required(const QString& Name) const;
    // A whole number from Min to Max.
    int IntValue(const QString& Name, int Min, int Max, int Default) const;
    // The words that are not options, in order; Names say what each is ("DEFINITION", "TEXT"), and there
    // may be no more of them than names.
    QStringList Words(const QStringList& Names) const;

private:
    const TOption* Find(const QString& Name) const;
    QList<TOption> FOptions;
    QHash<QString, QString> FValues;        // by the option's first name
    QHash<QString, QStringList> FAllValues; // the same, every value given
    QStringList FWords;
};

// A static object of this type in a command source adds the command before main() runs.
struct TCommandRegistration
{
    explicit TCommandRegistration(TCommand Command);
};

const QList<TCommand>& Commands();

// Called with each page as the build stores it, numbered from 1.
using TEachPage = std::function<void(const TMetafile& Page, int PageNumber)>;

// Builds a report definition (its tables in DataDir when given) into a page store and hands the stored pages
// to Use; raises the build's error. Prepare, when given, sees the loaded report just before the build;
// EachPage, when given, sees every page while the report is built.
void BuildDefinitionPages(const QString& Definition, const QString& DataDir,
                          const std::function<void(TQRPageList& Pages)>& Use,
                          const std::function<void(TQRCustomReport& Report)>& Prepare = {},
                          const TEachPage& EachPage = {});

// The pages the last build of a definition in this process made (0 before any).
int PagesOfLastBuild();

// Raises EFileKindError unless Path starts like a stored report definition (text beginning with "object").
void RequireDefinitionFile(const QString& Path);

// Writes text to stdout or stderr in UTF-8.
void Out(const QString& Text);
void Err(const QString& Text);
// While Capture is set, what Err would write is appended to it instead (a job server keeps each job's
// messages for its result); null writes to stderr again.
void CaptureErr(QString* Capture);

// Runs one command line ("render", "x.qrd", "-o", ...) as the program's main does: the command's exit code,
// its errors said through Err, 2 for a wrong invocation.
int RunCommandLine(const QStringList& Args);

} // namespace folio::cli
