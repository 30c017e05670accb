#pragma once
// The query component: a dataset over the result of an SQL statement with named parameters.

#include "platform/data/dbdataset.h"
#include "platform/data/params.h"

#include <QStringList>
#include <QVariant>

namespace folio {

// An SQL query through Qt SQL. DriverName is "QSQLITE" (the default; DatabaseName is the database file,
// empty or ":memory:" for a private in-memory database) or "QPSQL" (PostgreSQL: HostName, Port, UserName,
// DatabaseName). ConnectionName, when set, uses an existing Qt SQL connection of that name instead, so
// several queries can share one database. No password is stored: PostgreSQL takes it from the usual
// PGPASSWORD variable or ~/.pgpass. Parameters (":name") are always bound, never pasted into the text.
// The result rows are read once on open and kept, so the cursor can also move back.
class TQuery : public TDBDataSet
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

    // Runs a statement that returns no rows (CREATE, INSERT, ...) with the current parameters.
    void ExecSQL();

    // Seconds a connection to a database server may take before it fails.
    static constexpr int ConnectTimeout = 5;

protected:
    void OpenSource() override;
    void CloseSource() override;
    QList<TColumnInfo> SourceColumns() const override;
    bool SourceFirst() override;
    bool SourceNext() override;
    bool SourcePrior() override;
    int SourceRecordCount() const override { return int(FRows.size()); }
    QVariant SourceValue(int Column) const override;

private:
    void CheckInactive() const;
    void DropConnection();
    QString Connection();
    void Run(bool WantRows);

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
    QList<TColumnInfo> FColumns;
    QList<QList<QVariant>> FRows;
    int FRow = -1;
};

} // namespace folio
