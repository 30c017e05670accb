#pragma once
// The table component: a dataset over one dBase file in a directory.

#include "platform/core/visibility.h"
#include "platform/data/dbdataset.h"
#include "platform/data/dbffile.h"

namespace folio {

// A dBase table: DatabaseName is the directory, TableName the file in it (".DBF" is added when the name has
// no extension and such a file exists; the file is found regardless of letter case). Deleted records are
// skipped. Text is decoded by the code page of the header's language-driver byte unless CodePage (a Windows
// code page number, 0 = from the header) overrides it.
class FOLIO_EXPORT TTable : public TDBDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(int CodePage READ CodePage WRITE SetCodePage)
    Q_CLASSINFO("default:CodePage", "0")
public:
    Q_INVOKABLE explicit TTable(TComponent* AOwner = nullptr);
    ~TTable() override;

    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& Value);
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& Value);
    int CodePage() const { return FCodePage; }
    void SetCodePage(int Value);

    // Confines the table to a folder (a batch run's data folder): DatabaseName is then ignored, TableName
    // must name a file inside the folder (no absolute name, no ".."), and the table and memo files, followed
    // through their links, must lie inside it. Not published: the program sets it, never a definition.
    QString DataFolder() const { return FDataFolder; }
    void SetDataFolder(const QString& Value);

    // The path the table is opened from: the first of TableFileCandidates that exists (letter case aside),
    // else the first candidate.
    QString TableFileName() const;
    // The paths TableName may mean, in the order they are tried.
    QStringList TableFileCandidates() const;
    // The open file (header, columns); empty while the table is closed.
    const TDbfFile& File() const { return FFile; }
    // The physical record number (0-based, deleted records counted) of the current record, -1 for none.
    int RecNo() const { return SourceOpen() && !(Eof() && Bof()) ? FRecord : -1; }

protected:
    void OpenSource() override;
    void CloseSource() override;
    QList<TColumnInfo> SourceColumns() const override;
    bool SourceFirst() override;
    bool SourceNext() override;
    bool SourcePrior() override;
    int SourceRecordCount() const override;
    QVariant SourceValue(int Column) const override;
    bool SourceIsNull(int Column) const override;
    QString SourceName() const override;

private:
    void CheckInactive() const;
    QString FDatabaseName;
    QString FTableName;
    QString FDataFolder;
    int FCodePage = 0;
    TDbfFile FFile;
    int FRecord = -1;
};

} // namespace folio
