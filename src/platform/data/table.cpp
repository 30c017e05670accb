/*
 * Serves a dBase table file as a dataset source. DatabaseName or DataFolder plus TableName locate
 * the file, and these settings can change only while the source is closed. OpenSource resolves the
 * file name while tolerating backslashes, a missing extension and letter case. When DataFolder is
 * set, it checks that both the table file and the memo file lie inside that folder, then opens the
 * table. The navigation methods walk physical records by index in FRecord and skip records marked
 * deleted. FRecord is -1 when no record is current.
 */
#include "platform/data/table.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"

#include <QDir>
#include <QFileInfo>

namespace folio {

TTable::TTable(TComponent* AOwner) : TDBDataSet(AOwner) {}

TTable::~TTable()
{
    BeginDestroy();
    SetActive(false);
}

void TTable::CheckInactive() const
{
    // The file location is resolved from these settings at open, so they are refused while the
    // source is open.
    if (SourceOpen())
        throw EPlatformError(Name(), QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TTable::SetDatabaseName(const QString& Value)
{
    CheckInactive();
    FDatabaseName = Value;
}

void TTable::SetTableName(const QString& Value)
{
    CheckInactive();
    FTableName = Value;
}

void TTable::SetDataFolder(const QString& Value)
{
    CheckInactive();
    FDataFolder = Value;
}

void TTable::SetCodePage(int Value)
{
    CheckInactive();
    FCodePage = Value;
}

namespace {

// Path as stored, with the directory joined unless the name is absolute.
QString Join(const QString& Dir, const QString& Name)
{
    // An empty directory or an absolute name leaves the name unchanged.
    if (Dir.isEmpty() || QFileInfo(Name).isAbsolute())
        return Name;
    return QDir(Dir).filePath(Name);
}

// The file at Path, or the one in its folder whose name matches regardless of letter case (tables copied
// from DOS disks come in either case); empty when there is none.
QString FindFile(const QString& Path)
{
    const QFileInfo Info(Path);
    if (Info.exists())
        return Path;
    if (!Info.dir().exists())
        return QString();
    // Hidden and system entries are scanned too. If several names differ only in case, the first
    // entry listed wins.
    const QStringList Entries = Info.dir().entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& E : Entries)
        if (E.compare(Info.fileName(), Qt::CaseInsensitive) == 0)
            return Info.dir().filePath(E);
    return QString();
}

} // namespace

QStringList TTable::TableFileCandidates() const
{
    // Definitions made on Windows name directories and tables with backslashes; a name without an
    // extension means a .DBF file, or failing that a file of exactly that name. A name that really holds
    // a backslash is tried as it stands last.
    QString Dir = FDataFolder.isEmpty() ? FDatabaseName : FDataFolder;
    Dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList Names;
    QString Name = FTableName;
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Names.append(Name);
    if (Name != FTableName)
        Names.append(FTableName);
    QStringList R;
    // For example, folder '/data' and table 'SUB\CUST' give '/data/SUB/CUST.DBF',
    // '/data/SUB/CUST', '/data/SUB\CUST.DBF' and '/data/SUB\CUST', tried in that order.
    for (const QString& N : std::as_const(Names)) {
        if (N.isEmpty())
            continue;
        if (QFileInfo(N).suffix().isEmpty())
            R.append(Join(Dir, N + QStringLiteral(".DBF")));
        R.append(Join(Dir, N));
    }
    // Removing duplicates keeps each first occurrence, so the order in which candidates are tried
    // is unchanged.
    R.removeDuplicates();
    return R;
}

QString TTable::TableFileName() const
{
    const QStringList Candidates = TableFileCandidates();
    if (Candidates.isEmpty())
        return QString();
    for (const QString& C : Candidates) {
        const QString Found = FindFile(C);
        if (!Found.isEmpty())
            return Found;
    }
    // When no candidate exists, the first one is returned so the caller still has a path to open
    // or report.
    return Candidates.first();
}

QString TTable::SourceName() const
{
    // While the file is open, this reports the file actually opened. Otherwise the name is
    // resolved anew from disk.
    return FFile.IsOpen() ? FFile.FileName() : TableFileName();
}

void TTable::OpenSource()
{
    if (FTableName.isEmpty())
        throw EPlatformError(Name(), QStringLiteral("no table name given"));
    // File names end at a NUL for the system: 'T.DBF'#0'x' would quietly open T.DBF.
    if (FTableName.contains(QChar(0)))
        throw EPlatformError(Name(), QStringLiteral("the table name holds a NUL character"));
    if (FDatabaseName.contains(QChar(0)))
        throw EPlatformError(Name(), QStringLiteral("the database name holds a NUL character"));
    // The raw table name is checked against the folder before resolving, and the resolved path is
    // checked after, because case matching and the added extension can change it.
    if (!FDataFolder.isEmpty())
        PathInsideFolder(FDataFolder, FTableName, QStringLiteral("table"));
    const QString Path = TableFileName();
    const QFileInfo Info(Path);
    if (!Info.dir().exists())
        throw EPlatformError(Path,
                             QStringLiteral("the database directory %1 does not exist").arg(Info.path()));
    if (!FDataFolder.isEmpty())
        RequireInsideFolder(FDataFolder, Path, QStringLiteral("table file"));
    FFile.Open(Path, FCodePage);
    // The memo file name is known only once the table is open. If that check fails, the table is
    // closed again so the source is not left half open.
    if (!FDataFolder.isEmpty() && !FFile.MemoFileName().isEmpty()) {
        try {
            RequireInsideFolder(FDataFolder, FFile.MemoFileName(), QStringLiteral("memo file"));
        } catch (...) {
            FFile.Close();
            throw;
        }
    }
    // No record is current until SourceFirst runs.
    FRecord = -1;
}

void TTable::CloseSource()
{
    FFile.Close();
    FRecord = -1;
}

QList<TDBDataSet::TColumnInfo> TTable::SourceColumns() const
{
    QList<TColumnInfo> R;
    for (const TDbfColumn& C : FFile.Columns()) {
        TColumnInfo I;
        I.Name = C.Name;
        I.Type = C.FieldType;
        // Only string columns report a size; every other type reports 0.
        I.Size = C.FieldType == ftString ? C.Length : 0;
        I.SourceType = C.TypeText();
        R.append(I);
    }
    return R;
}

bool TTable::SourceFirst()
{
    const int N = FFile.PhysicalRecordCount();
    for (int R = 0; R < N; ++R)
        if (!FFile.IsDeleted(R)) {
            FRecord = R;
            return true;
        }
    // If every record is deleted or the file is empty, no record is current.
    FRecord = -1;
    return false;
}

bool TTable::SourceNext()
{
    const int N = FFile.PhysicalRecordCount();
    // When no live record follows, FRecord stays where it was. Starting from -1, the scan begins
    // at record 0.
    for (int R = FRecord + 1; R < N; ++R)
        if (!FFile.IsDeleted(R)) {
            FRecord = R;
            return true;
        }
    return false;
}

bool TTable::SourcePrior()
{
    // From -1 this loop never runs, so no record becomes current.
    for (int R = FRecord - 1; R >= 0; --R)
        if (!FFile.IsDeleted(R)) {
            FRecord = R;
            return true;
        }
    return false;
}

int TTable::SourceRecordCount() const
{
    // The count excludes deleted records, matching the records that navigation visits.
    return FFile.LiveRecordCount();
}

QVariant TTable::SourceValue(int Column) const
{
    // With no current record, every column reads as null.
    return FRecord >= 0 ? FFile.Value(FRecord, Column) : QVariant();
}

bool TTable::SourceIsNull(int Column) const
{
    return FRecord < 0 || FFile.IsNull(FRecord, Column);
}

} // namespace folio
