#pragma once
// The query component: a dataset over the result of an SQL statement with named parameters.

#include "platform/core/visibility.h"
#include "platform/data/dbdataset.h"
#include "platform/data/params.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace folio {

// An SQL query through Qt SQL. DriverName is "QSQLITE" (the default; DatabaseName is the database file,
// empty or ":memory:" for a private in-memory database) or "QPSQL" (PostgreSQL: HostName, Port, UserName,
// DatabaseName). ConnectionName, when set, uses an existing Qt SQL connection of that name instead, so
// several queries can share one database. No password is stored: PostgreSQL takes it from the usual
// PGPASSWORD variable or ~/.pgpass. Parameters (":name") are always bound, never pasted into the text.
//
// A definition is outside input, so a query reads and never writes: the connections it makes open SQLite
// files read-only (a missing file is an error, not a new empty database) and run PostgreSQL sessions in
// read-only transactions, so a writing statement fails with the database's own read-only error. The SQL
// text is one statement. Rows are fetched as the cursor moves on, never gathered whole; the cursor keeps
// the row before the current one, so it can step back once (as the data loop does around group footers).
// A statement that runs longer than the time limit is ended with an error saying so.
class FOLIO_EXPORT TQuery : public TDBDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString HostName READ HostName WRITE SetHostName)
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString ConnectionName READ ConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
public:
    Q_INVOKABLE explicit TQuery(TComponent* AOwner = nullptr);
    ~TQuery() override;

    QString DriverName() const { return FDriverName; }
    void SetDriverName(const QString& Value);
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& Value);
    QString HostName() const { return FHostName; }
    void SetHostName(const QString& Value);
    int Port() const { return FPort; }
    void SetPort(int Value);
    QString UserName() const { return FUserName; }
    void SetUserName(const QString& Value);
    QString ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& Value);

    QStringList SQL() const { return FSQL; }
    void SetSQL(const QStringList& Value);
    QString SQLText() const { return FSQL.join(QLatin1Char('\n')); }
    void SetSQLText(const QString& Value) { SetSQL(Value.split(QLatin1Char('\n'))); }
    // The statement as sent: each parameter replaced by a positional placeholder.
    QString PreparedSQL() const { return FPrepared; }

    TParams& Params() { return FParams; }
    const TParams& Params() const { return FParams; }
    int ParamCount() const { return FParams.Count(); }
    TParam* ParamByName(const QString& Name) const;

    // Runs a statement that returns no rows (CREATE, INSERT, ...) with the current parameters; on a
    // read-only connection only what reads succeeds.
    void ExecSQL();

    // Lets the connections this query makes write (for programs and tests that prepare data). Not a
    // published property: no definition can switch it on. Off at creation.
    bool Writable() const { return FWritable; }
    void SetWritable(bool Value);
    // Confines an SQLite database to a folder (a batch run's data folder): DatabaseName must then name a
    // file inside it (no absolute name, no ".."), also when followed through its links. Not published.
    QString DataFolder() const { return FDataFolder; }
    void SetDataFolder(const QString& Value);

    // Seconds a connection to a database server may take before it fails.
    static constexpr int ConnectTimeout = 5;
    // Seconds a statement may run before it is ended (0: no limit), for every query of the program; 300
    // at start. The time runs from the statement's start to its last row, as PostgreSQL counts it on the
    // server: a result without end is ended too, even when no row of it reaches a page.
    static int StatementTimeout();
    static void SetStatementTimeout(int Seconds);

protected:
    void OpenSource() override;
    void CloseSource() override;
    QList<TColumnInfo> SourceColumns() const override;
    bool SourceFirst() override;
    bool SourceNext() override;
    bool SourcePrior() override;
    // Known once the rows have been read to their end; 0 (unknown) before.
    int SourceRecordCount() const override;
    QVariant SourceValue(int Column) const override;

private:
    void CheckInactive() const;
    void DropConnection();
    QString Connection();
    void Run(bool WantRows);
    bool Fetch();
    void ThrowStatementError(const QString& What, const QSqlQuery& Q) const;

    QString FDriverName = QStringLiteral("QSQLITE");
    QString FDatabaseName;
    QString FHostName;
    int FPort = 0;
    QString FUserName;
    QString FConnectionName;
    QStringList FSQL;
    QString FPrepared;
    QStringList FOccurrences;
    TParams FParams;
    QString FOwnConnection; // the Qt connection this query made, kept across reopening
    bool FWritable = false;
    QString FDataFolder;
    QList<TColumnInfo> FColumns;
    std::unique_ptr<QSqlQuery> FCursor; // the open result, fetched forward
    QList<QList<QVariant>> FWindow;     // the last rows fetched, at most two: the one before and the newest
    qint64 FWindowStart = 0;            // row number of FWindow's first row
    qint64 FRow = -1;                   // row number of the current row
    bool FEnded = false;                // the result has no more rows
    struct TTimeLimit;
    std::unique_ptr<TTimeLimit> FTimeLimit; // the deadline the SQLite progress handler watches
};

} // namespace folio
