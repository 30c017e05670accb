#include "platform/data/table.h"

#include "platform/core/errors.h"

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
    if (Active())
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

void TTable::SetCodePage(int Value)
{
    CheckInactive();
    FCodePage = Value;
}

QString TTable::TableFileName() const
{
    // Definitions made on Windows name directories with backslashes.
    QString Dir = FDatabaseName;
    Dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString Name = FTableName;
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!Name.isEmpty() && QFileInfo(Name).suffix().isEmpty())
        Name += QStringLiteral(".DBF");
    if (Dir.isEmpty() || QFileInfo(Name).isAbsolute())
        return Name;
    return QDir(Dir).filePath(Name);
}

QString TTable::SourceName() const
{
    return FFile.IsOpen() ? FFile.FileName() : TableFileName();
}

void TTable::OpenSource()
{
    if (FTableName.isEmpty())
        throw EPlatformError(Name(), QStringLiteral("no table name given"));
    QString Path = TableFileName();
    const QFileInfo Info(Path);
    if (!Info.dir().exists())
        throw EPlatformError(Path,
                             QStringLiteral("the database directory %1 does not exist").arg(Info.path()));
    if (!Info.exists()) {
        // Tables copied from DOS disks come in either letter case.
        const QStringList Entries = Info.dir().entryList(QDir::Files);
        for (const QString& E : Entries)
            if (E.compare(Info.fileName(), Qt::CaseInsensitive) == 0) {
                Path = Info.dir().filePath(E);
                break;
            }
    }
    FFile.Open(Path, FCodePage);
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
    FRecord = -1;
    return false;
}

bool TTable::SourceNext()
{
    const int N = FFile.PhysicalRecordCount();
    for (int R = FRecord + 1; R < N; ++R)
        if (!FFile.IsDeleted(R)) {
            FRecord = R;
            return true;
        }
    return false;
}

bool TTable::SourcePrior()
{
    for (int R = FRecord - 1; R >= 0; --R)
        if (!FFile.IsDeleted(R)) {
            FRecord = R;
            return true;
        }
    return false;
}

int TTable::SourceRecordCount() const
{
    return FFile.LiveRecordCount();
}

QVariant TTable::SourceValue(int Column) const
{
    return FRecord >= 0 ? FFile.Value(FRecord, Column) : QVariant();
}

} // namespace folio
