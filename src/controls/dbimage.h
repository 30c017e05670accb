#pragma once
// TQRDBImage: the picture in a binary field of a dataset (a dBase binary or general memo, an SQL blob).

#include "controls/customimage.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

namespace folio {

// Prints the picture held by DataField of DataSet at the current record (PNG, JPEG, BMP or SVG bytes).
// An empty field prints the empty frame; a field that is missing, not binary, unreadable or not a usable
// picture prints the empty frame and the run says which control and what is wrong. AutoSize prints each
// picture whole at its own size from the box's top left.
class FOLIO_EXPORT TQRDBImage : public TQRCustomImage
{
    Q_OBJECT
    Q_CLASSINFO("default:AutoSize", "False")
    Q_CLASSINFO("default:Center", "False")
    Q_CLASSINFO("default:KeepAspect", "False")
    Q_CLASSINFO("default:Stretch", "False")
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool KeepAspect READ KeepAspect WRITE SetKeepAspect)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
public:
    explicit TQRDBImage(TComponent* AOwner = nullptr);
    ~TQRDBImage() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Value) { FDataField = Value; }

protected:
    QByteArray FetchPicture(QString& Why) override;
    QString PictureName() const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet = nullptr; // not owned
    QString FDataField;
};

} // namespace folio
