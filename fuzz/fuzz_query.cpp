// Fuzzes what a definition's query may do: the first line of the input is the database's name, the rest
// the SQL text, run as a report runs it (read-only, confined to a data folder, with a time limit). Whatever
// the text, the database and every file in and beside the data folder must stay as they were, and no file
// may appear.
#include "platform/core/errors.h"
#include "platform/sql/query.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace folio;

namespace {

// Every file below Dir with its hash.
QMap<QString, QByteArray> Snapshot(const QString& Dir)
{
    QMap<QString, QByteArray> Files;
    QDirIterator It(Dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        QFile F(Path);
        Files.insert(Path, F.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256)
                               : QByteArray("unreadable"));
    }
    return Files;
}

struct TWorld
{
    QTemporaryDir Dir;
    QString Data;
    QMap<QString, QByteArray> Before;

    TWorld()
    {
        Data = Dir.filePath(QStringLiteral("data"));
        QDir().mkpath(Data);
        QDir().mkpath(Dir.filePath(QStringLiteral("outside")));
        for (const QString& File :
             {Data + QStringLiteral("/shop.db"), Dir.filePath(QStringLiteral("outside/secret.db"))}) {
            TQuery Setup;
            Setup.SetWritable(true);
            Setup.SetDatabaseName(File);
            for (const char* Sql :
                 {"CREATE TABLE t (n INTEGER, s TEXT)", "INSERT INTO t VALUES (1, 'a'), (2, 'b')"}) {
                Setup.SetSQLText(QString::fromLatin1(Sql));
                Setup.ExecSQL();
            }
        }
        Before = Snapshot(Dir.path());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
    static int Argc = 1;
    static char Name[] = "fuzz_query";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication App(Argc, Argv);
    static TWorld World;
    const QString Text =
        QString::fromUtf8(reinterpret_cast<const char*>(Bytes), static_cast<qsizetype>(Size));
    const qsizetype Newline = Text.indexOf(QLatin1Char('\n'));
    TQuery::SetStatementTimeout(1);
    {
        TQuery Q;
        Q.SetName(QStringLiteral("Query1"));
        Q.SetDataFolder(World.Data);
        Q.SetDatabaseName(Newline < 0 ? Text : Text.left(Newline));
        try {
            Q.SetSQLText(Newline < 0 ? QString() : Text.mid(Newline + 1));
            Q.Open();
            for (int I = 0; I < 100 && !Q.Eof(); ++I)
                Q.Next();
            Q.Prior();
        } catch (const EPlatformError&) {
        }
    }
    if (Snapshot(World.Dir.path()) != World.Before) {
        std::fprintf(stderr, "fuzz_query: a query changed or made files\n");
        std::abort();
    }
    return 0;
}
