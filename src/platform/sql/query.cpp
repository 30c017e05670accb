#include "platform/sql/query.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace folio {

namespace {

QString NormalDriver(const QString& Name)
{
    const QString U = Name.trimmed().toUpper();
    if (U.isEmpty() || U == QLatin1String("SQLITE") || U == QLatin1String("QSQLITE") ||
        U == QLatin1String("SQLITE3"))
        return QStringLiteral("QSQLITE");
    if (U == QLatin1String("POSTGRESQL") || U == QLatin1String("POSTGRES") || U == QLatin1String("PSQL") ||
        U == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL");
    return Name.trimmed();
}

TFieldType TypeOf(QMetaType T)
{
    switch (T.id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftString;
    }
}

QAtomicInt ConnectionCounter;
std::atomic<int> GStatementTimeout{300};

// Whether Sql is more than one statement: a ';' followed by anything but blanks. A database that takes
// several statements in one text (PostgreSQL's simple protocol) would otherwise run a second one that ends
// the read-only transaction and writes. Quoted text, quoted names and comments are skipped the way the
// databases read them; a text holding a backslash or a dollar sign (escape strings, dollar quoting, which
// read differently) gets no such allowance, so a ';' anywhere but at the end counts.
bool SeveralStatements(const QString& Sql)
{
    const qsizetype N = Sql.size();
    qsizetype Last = N;
    while (Last > 0 && Sql[Last - 1].isSpace())
        --Last;
    while (Last > 0 && Sql[Last - 1] == QLatin1Char(';')) { // one or more closing semicolons
        --Last;
        while (Last > 0 && Sql[Last - 1].isSpace())
            --Last;
    }
    const bool Plain = !Sql.contains(QLatin1Char('\\')) && !Sql.contains(QLatin1Char('$'));
    for (qsizetype I = 0; I < Last; ++I) {
        const QChar C = Sql[I];
        if (C == QLatin1Char(';'))
            return true;
        if (!Plain)
            continue;
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            qsizetype J = I + 1;
            while (J < N && !(Sql[J] == C && !(J + 1 < N && Sql[J + 1] == C)))
                J += Sql[J] == C ? 2 : 1;
            I = J;
        } else if (C == QLatin1Char('-') && I + 1 < N && Sql[I + 1] == QLatin1Char('-')) {
            const qsizetype J = Sql.indexOf(QLatin1Char('\n'), I);
            I = J < 0 ? N : J;
        } else if (C == QLatin1Char('/') && I + 1 < N && Sql[I + 1] == QLatin1Char('*')) {
            const qsizetype J = Sql.indexOf(QLatin1String("*/"), I + 2);
            I = J < 0 ? N : J + 1;
        }
    }
    return false;
}

// Whether an error is the database refusing to write: SQLite's SQLITE_READONLY codes, PostgreSQL's
// read_only_sql_transaction.
bool ReadOnlyError(const QSqlError& E)
{
    const QString Code = E.nativeErrorCode();
    bool Number = false;
    const int Value = Code.toInt(&Number);
    return (Number && (Value & 0xFF) == SQLITE_READONLY) || Code == QLatin1String("25006");
}

} // namespace

// The deadline a SQLite connection's progress handler compares against; armed when a statement starts and
// kept while its rows are read.
struct TQuery::TTimeLimit
{
    QDeadlineTimer Deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    bool Expired = false;

    void Arm()
    {
        const int Seconds = TQuery::StatementTimeout();
        Deadline =
            Seconds > 0 ? QDeadlineTimer(qint64(Seconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
        Expired = false;
    }
    static int Check(void* Self)
    {
        auto* L = static_cast<TTimeLimit*>(Self);
        if (L->Deadline.hasExpired())
            L->Expired = true;
        return L->Expired ? 1 : 0;
    }
};

int TQuery::StatementTimeout()
{
    return GStatementTimeout.load();
}

void TQuery::SetStatementTimeout(int Seconds)
{
    GStatementTimeout.store(std::max(0, Seconds));
}

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner), FTimeLimit(std::make_unique<TTimeLimit>()) {}

TQuery::~TQuery()
{
    BeginDestroy();
    SetActive(false);
    DropConnection();
}

void TQuery::CheckInactive() const
{
    if (SourceOpen())
        throw EPlatformError(Name(), QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TQuery::SetDriverName(const QString& Value)
{
    CheckInactive();
    DropConnection();
    FDriverName = Value;
}

void TQuery::SetDatabaseName(const QString& Value)
{
    CheckInactive();
    DropConnection();
    FDatabaseName = Value;
}

void TQuery::SetHostName(const QString& Value)
{
    CheckInactive();
    DropConnection();
    FHostName = Value;
}

void TQuery::SetPort(int Value)
{
    CheckInactive();
    DropConnection();
    FPort = Value;
}

void TQuery::SetUserName(const QString& Value)
{
    CheckInactive();
    DropConnection();
    FUserName = Value;
}

void TQuery::SetWritable(bool Value)
{
    CheckInactive();
    DropConnection();
    FWritable = Value;
}

void TQuery::SetDataFolder(const QString& Value)
{
    CheckInactive();
    DropConnection();
    FDataFolder = Value;
}

void TQuery::SetConnectionName(const QString& Value)
{
    CheckInactive();
    FConnectionName = Value;
}

void TQuery::SetSQL(const QStringList& Value)
{
    CheckInactive();
    FSQL = Value;
    ParseSqlParams(SQLText(), FPrepared, FOccurrences);
    FParams.Update(FOccurrences);
}

TParam* TQuery::ParamByName(const QString& Name) const
{
    TParam* P = FParams.FindParam(Name);
    if (!P)
        throw EPlatformError(this->Name(), QStringLiteral("Parameter '%1' not found").arg(Name));
    return P;
}

void TQuery::DropConnection()
{
    if (FOwnConnection.isEmpty())
        return;
    const QString C = FOwnConnection;
    FOwnConnection.clear();
    {
        QSqlDatabase Db = QSqlDatabase::database(C, false);
        Db.close();
    }
    QSqlDatabase::removeDatabase(C);
}

QString TQuery::Connection()
{
    if (!FConnectionName.isEmpty()) {
        if (!QSqlDatabase::contains(FConnectionName))
            throw EPlatformError(Name(),
                                 QStringLiteral("no database connection named '%1'").arg(FConnectionName));
        return FConnectionName;
    }
    if (!FOwnConnection.isEmpty())
        return FOwnConnection;
    // The database's C interfaces end a name at a NUL: 'shop.db'#0'x' would quietly open shop.db.
    const std::pair<const char*, const QString*> Names[] = {{"driver name", &FDriverName},
                                                            {"database name", &FDatabaseName},
                                                            {"host name", &FHostName},
                                                            {"user name", &FUserName}};
    for (const auto& [What, Value] : Names)
        if (Value->contains(QChar(0)))
            throw EPlatformError(Name(),
                                 QStringLiteral("the %1 holds a NUL character").arg(QLatin1String(What)));
    const QString Driver = NormalDriver(FDriverName);
    if (!QSqlDatabase::isDriverAvailable(Driver))
        throw EPlatformError(Name(), QStringLiteral("the SQL driver %1 is not available").arg(Driver));
    const bool Sqlite = Driver == QLatin1String("QSQLITE");
    const bool InMemory = FDatabaseName.isEmpty() || FDatabaseName == QLatin1String(":memory:");
    QString File = FDatabaseName;
    if (Sqlite && !InMemory && !FDataFolder.isEmpty()) {
        File = PathInsideFolder(FDataFolder, FDatabaseName, QStringLiteral("database"));
        RequireInsideFolder(FDataFolder, File, QStringLiteral("database"));
    }
    // Read-only SQLite never creates a file, and would say only "unable to open database file".
    if (Sqlite && !InMemory && !FWritable) {
        try {
            RequireRegularFile(File);
        } catch (const EPlatformError& E) {
            if (!QFileInfo(File).isSymLink() && !QFileInfo::exists(File))
                throw EPlatformError(File, QStringLiteral("the database file does not exist"));
            throw;
        }
    }
    if (Sqlite && !InMemory)
        NoteInputFile(File);
    const QString C = QStringLiteral("folio.query.%1").arg(ConnectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(Driver, C);
        if (Sqlite)
            Db.setDatabaseName(InMemory ? QStringLiteral(":memory:") : File);
        else
            Db.setDatabaseName(FDatabaseName);
        if (!FHostName.isEmpty())
            Db.setHostName(FHostName);
        if (FPort > 0)
            Db.setPort(FPort);
        if (!FUserName.isEmpty())
            Db.setUserName(FUserName);
        if (Sqlite && !FWritable)
            Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A server that accepts and never answers would otherwise hold the program for good. Sessions
        // read in read-only transactions, and the server ends a statement past the time limit.
        if (Driver == QLatin1String("QPSQL")) {
            QStringList Settings;
            if (!FWritable)
                Settings << QStringLiteral("-c default_transaction_read_only=on");
            if (StatementTimeout() > 0)
                Settings << QStringLiteral("-c statement_timeout=%1").arg(qint64(StatementTimeout()) * 1000);
            QString Options = QStringLiteral("connect_timeout=%1").arg(ConnectTimeout);
            if (!Settings.isEmpty())
                Options += QStringLiteral(";options='%1'").arg(Settings.join(QLatin1Char(' ')));
            Db.setConnectOptions(Options);
        }
        if (!Db.open()) {
            QString Why = Db.lastError().text().trimmed();
            if (Driver == QLatin1String("QPSQL") &&
                Why.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
                Why = QStringLiteral("the server did not answer within %1 seconds (%2)")
                          .arg(ConnectTimeout)
                          .arg(Why);
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(C);
            const QString Where = FDatabaseName.isEmpty() ? Name() : FDatabaseName;
            throw EPlatformError(Where, QStringLiteral("cannot connect to the database: %1").arg(Why));
        }
        // SQLite has no statement time limit of its own: its progress handler ends a statement once the
        // deadline passed. Attaching is off on a read-only connection: ATTACH and VACUUM INTO open other
        // files for writing whatever the connection's own mode.
        if (Sqlite) {
            const QVariant Handle = Db.driver()->handle();
            if (Handle.isValid() && qstrcmp(Handle.typeName(), "sqlite3*") == 0)
                if (auto* H = *static_cast<sqlite3* const*>(Handle.data())) {
                    sqlite3_progress_handler(H, 1000, &TTimeLimit::Check, FTimeLimit.get());
                    if (!FWritable)
                        sqlite3_limit(H, SQLITE_LIMIT_ATTACHED, 0);
                }
        }
    }
    FOwnConnection = C;
    return C;
}

void TQuery::ThrowStatementError(const QString& What, const QSqlQuery& Q) const
{
    const QSqlError E = Q.lastError();
    if (FTimeLimit->Expired || E.nativeErrorCode() == QLatin1String("57014"))
        throw EPlatformError(Name(), QStringLiteral("the SQL statement ran longer than the time limit of %1 "
                                                    "seconds and was ended")
                                         .arg(StatementTimeout()));
    QString Reason = QStringLiteral("%1: %2").arg(What, E.text().trimmed());
    if (ReadOnlyError(E))
        Reason += QStringLiteral(" (a report reads its database read-only)");
    throw EPlatformError(Name(), Reason);
}

void TQuery::Run(bool WantRows)
{
    if (SQLText().trimmed().isEmpty())
        throw EPlatformError(Name(), QStringLiteral("no SQL statement given"));
    if (SeveralStatements(FPrepared))
        throw EPlatformError(Name(),
                             QStringLiteral("the SQL text holds more than one statement; a query runs "
                                            "one (a ';' may only end it)"));
    QSqlDatabase Db = QSqlDatabase::database(Connection());
    auto Q = std::make_unique<QSqlQuery>(Db);
    Q->setForwardOnly(true);
    FTimeLimit->Arm();
    // Statements without parameters run as they are: PostgreSQL cannot prepare DDL.
    if (FOccurrences.isEmpty()) {
        if (!Q->exec(FPrepared))
            ThrowStatementError(QStringLiteral("the SQL statement failed"), *Q);
    } else if (!Q->prepare(FPrepared))
        ThrowStatementError(QStringLiteral("the SQL statement cannot be prepared"), *Q);
    for (const QString& N : FOccurrences) {
        TParam* P = FParams.FindParam(N);
        if (!P || !P->Bound())
            throw EPlatformError(Name(), QStringLiteral("No value for parameter '%1'").arg(N));
        QVariant V;
        try {
            V = P->BindValue();
        } catch (const EPlatformError& E) {
            throw EPlatformError(Name(), E.Reason());
        }
        Q->addBindValue(V);
    }
    if (!FOccurrences.isEmpty()) {
        FTimeLimit->Arm();
        if (!Q->exec())
            ThrowStatementError(QStringLiteral("the SQL statement failed"), *Q);
    }
    if (!WantRows)
        return;
    if (!Q->isSelect())
        throw EPlatformError(Name(), QStringLiteral("the SQL statement returns no result set"));
    const QSqlRecord Rec = Q->record();
    FColumns.clear();
    for (int I = 0; I < Rec.count(); ++I) {
        const QSqlField F = Rec.field(I);
        TColumnInfo C;
        C.Name = F.name();
        C.Type = TypeOf(F.metaType());
        C.Size = C.Type == ftString && F.length() > 0 ? F.length() : 0;
        C.SourceType = QString::fromLatin1(F.metaType().name());
        FColumns.append(C);
    }
    FCursor = std::move(Q);
    FWindow.clear();
    FWindowStart = 0;
    FRow = -1;
    FEnded = false;
    // The first row settles what the declared types leave open; the cursor stays before it.
    if (!Fetch())
        return;
    const QList<QVariant>& First = FWindow.front();
    for (int I = 0; I < FColumns.size(); ++I) {
        const QVariant& V = First[I];
        // SQLite calls every whole number Int whatever its size: a value beyond 32 bits makes the column a
        // large-integer column.
        if (FColumns[I].Type == ftInteger) {
            const qint64 N = V.toLongLong();
            if (N < std::numeric_limits<qint32>::min() || N > std::numeric_limits<qint32>::max())
                FColumns[I].Type = ftLargeint;
        }
        // SQLite declares no type for computed columns: take the type of the value.
        if (FColumns[I].Type == ftString && Rec.field(I).metaType().id() == QMetaType::QString &&
            !V.isNull() && V.metaType().id() != QMetaType::QString) {
            FColumns[I].Type = TypeOf(V.metaType());
            FColumns[I].SourceType = QString::fromLatin1(V.metaType().name());
        }
    }
}

// Reads the next row of the result into the window, dropping the oldest beyond two. False at the end.
bool TQuery::Fetch()
{
    if (FEnded || !FCursor)
        return false;
    // Not re-armed here: the statement's time counts until its last row, so that endless rows that print
    // nothing still end.
    if (!FCursor->next()) {
        if (FCursor->lastError().isValid())
            ThrowStatementError(QStringLiteral("reading the result failed"), *FCursor);
        FEnded = true;
        return false;
    }
    QList<QVariant> Row;
    Row.reserve(FColumns.size());
    for (int I = 0; I < FColumns.size(); ++I)
        Row.append(FCursor->value(I));
    FWindow.append(std::move(Row));
    if (FWindow.size() > 2) {
        FWindow.removeFirst();
        ++FWindowStart;
    }
    return true;
}

void TQuery::ExecSQL()
{
    CheckInactive();
    Run(false);
}

void TQuery::OpenSource()
{
    try {
        Run(true);
    } catch (...) {
        CloseSource();
        throw;
    }
}

void TQuery::CloseSource()
{
    FCursor.reset();
    FColumns.clear();
    FWindow.clear();
    FWindowStart = 0;
    FRow = -1;
    FEnded = false;
}

QList<TDBDataSet::TColumnInfo> TQuery::SourceColumns() const
{
    return FColumns;
}

bool TQuery::SourceFirst()
{
    if (FWindowStart > 0) {
        // The first row is gone: run the statement again (a rewind is rare, the loop reads forward).
        Run(true);
    }
    if (FWindow.isEmpty() && !Fetch())
        return false;
    FRow = FWindowStart;
    return true;
}

bool TQuery::SourceNext()
{
    if (FRow + 1 < FWindowStart + FWindow.size()) {
        ++FRow;
        return true;
    }
    if (!Fetch())
        return false;
    ++FRow;
    return true;
}

bool TQuery::SourcePrior()
{
    if (FRow <= 0)
        return false;
    if (FRow - 1 < FWindowStart)
        throw EPlatformError(Name(), QStringLiteral("the query reads its rows forward and can step back one "
                                                    "row only"));
    --FRow;
    return true;
}

int TQuery::SourceRecordCount() const
{
    if (!FEnded)
        return 0;
    const qint64 Count = FWindowStart + FWindow.size();
    return int(std::min<qint64>(Count, std::numeric_limits<int>::max()));
}

QVariant TQuery::SourceValue(int Column) const
{
    const qint64 At = FRow - FWindowStart;
    if (At < 0 || At >= FWindow.size() || Column < 0 || Column >= FWindow[At].size())
        return QVariant();
    return FWindow[At][Column];
}

} // namespace folio
