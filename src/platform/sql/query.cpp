#include "platform/sql/query.h"

#include "platform/core/errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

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

} // namespace

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner) {}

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
    const QString Driver = NormalDriver(FDriverName);
    if (!QSqlDatabase::isDriverAvailable(Driver))
        throw EPlatformError(Name(), QStringLiteral("the SQL driver %1 is not available").arg(Driver));
    const QString C = QStringLiteral("folio.query.%1").arg(ConnectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(Driver, C);
        if (Driver == QLatin1String("QSQLITE"))
            Db.setDatabaseName(FDatabaseName.isEmpty() ? QStringLiteral(":memory:") : FDatabaseName);
        else
            Db.setDatabaseName(FDatabaseName);
        if (!FHostName.isEmpty())
            Db.setHostName(FHostName);
        if (FPort > 0)
            Db.setPort(FPort);
        if (!FUserName.isEmpty())
            Db.setUserName(FUserName);
        // A server that accepts and never answers would otherwise hold the program for good.
        if (Driver == QLatin1String("QPSQL"))
            Db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(ConnectTimeout));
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
    }
    FOwnConnection = C;
    return C;
}

void TQuery::Run(bool WantRows)
{
    if (SQLText().trimmed().isEmpty())
        throw EPlatformError(Name(), QStringLiteral("no SQL statement given"));
    QSqlDatabase Db = QSqlDatabase::database(Connection());
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    // Statements without parameters run as they are: PostgreSQL cannot prepare DDL.
    if (FOccurrences.isEmpty()) {
        if (!Q.exec(FPrepared))
            throw EPlatformError(Name(),
                                 QStringLiteral("the SQL statement failed: %1").arg(Q.lastError().text()));
    } else if (!Q.prepare(FPrepared))
        throw EPlatformError(
            Name(), QStringLiteral("the SQL statement cannot be prepared: %1").arg(Q.lastError().text()));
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
        Q.addBindValue(V);
    }
    if (!FOccurrences.isEmpty() && !Q.exec())
        throw EPlatformError(Name(),
                             QStringLiteral("the SQL statement failed: %1").arg(Q.lastError().text()));
    if (!WantRows)
        return;
    if (!Q.isSelect())
        throw EPlatformError(Name(), QStringLiteral("the SQL statement returns no result set"));
    const QSqlRecord Rec = Q.record();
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
    FRows.clear();
    while (Q.next()) {
        QList<QVariant> Row;
        Row.reserve(Rec.count());
        for (int I = 0; I < Rec.count(); ++I)
            Row.append(Q.value(I));
        FRows.append(std::move(Row));
    }
    if (Q.lastError().isValid())
        throw EPlatformError(Name(),
                             QStringLiteral("reading the result failed: %1").arg(Q.lastError().text()));
    // SQLite calls every whole number Int whatever its size: a column holding values beyond 32 bits is a
    // large-integer column.
    for (int I = 0; I < FColumns.size(); ++I) {
        if (FColumns[I].Type != ftInteger)
            continue;
        for (const QList<QVariant>& Row : FRows) {
            const qint64 V = Row[I].toLongLong();
            if (V < std::numeric_limits<qint32>::min() || V > std::numeric_limits<qint32>::max()) {
                FColumns[I].Type = ftLargeint;
                break;
            }
        }
    }
    // SQLite declares no type for computed columns: take the type of the first value found.
    for (int I = 0; I < FColumns.size(); ++I) {
        if (FColumns[I].Type != ftString || Rec.field(I).metaType().id() != QMetaType::QString)
            continue;
        for (const QList<QVariant>& Row : FRows) {
            const QVariant& V = Row[I];
            if (V.isNull())
                continue;
            if (V.metaType().id() != QMetaType::QString) {
                FColumns[I].Type = TypeOf(V.metaType());
                FColumns[I].SourceType = QString::fromLatin1(V.metaType().name());
            }
            break;
        }
    }
}

void TQuery::ExecSQL()
{
    CheckInactive();
    Run(false);
}

void TQuery::OpenSource()
{
    FRow = -1;
    try {
        Run(true);
    } catch (...) {
        FColumns.clear();
        FRows.clear();
        throw;
    }
}

void TQuery::CloseSource()
{
    FColumns.clear();
    FRows.clear();
    FRow = -1;
}

QList<TDBDataSet::TColumnInfo> TQuery::SourceColumns() const
{
    return FColumns;
}

bool TQuery::SourceFirst()
{
    FRow = FRows.isEmpty() ? -1 : 0;
    return FRow == 0;
}

bool TQuery::SourceNext()
{
    if (FRow + 1 >= FRows.size())
        return false;
    ++FRow;
    return true;
}

bool TQuery::SourcePrior()
{
    if (FRow <= 0)
        return false;
    --FRow;
    return true;
}

QVariant TQuery::SourceValue(int Column) const
{
    if (FRow < 0 || FRow >= FRows.size() || Column < 0 || Column >= FRows[FRow].size())
        return QVariant();
    return FRows[FRow][Column];
}

} // namespace folio
