#pragma once
// Subcommands of the folio tool: each cmd_*.cpp registers its own with a TCommandRegistration.

#include <QString>
#include <QStringList>
#include <functional>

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
    QString Name;    // one or two words: "info", "emf dump"
    QString Usage;   // "emf dump FILE"
    QString Summary; // one line for --help
    TCommandRun Run;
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

// Writes text to stdout or stderr in UTF-8.
void Out(const QString& Text);
void Err(const QString& Text);

} // namespace folio::cli
