#pragma once
// What the designer tests share: start-up of the engine and the paths of the shipped definitions.

#include "designer/designdocument.h"
#include "engine/band.h"
#include "engine/printable.h"
#include "engine/report.h"
#include "engine/unitbase.h"
#include "expr/environment.h"
#include "reports/registration.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace folio::test {

// The engine as the designer program starts it; settings (recent files) go to a test location.
inline void StartDesignerEngine()
{
    QStandardPaths::setTestModeEnabled(true);
    InitializeEvaluator();
    InitMeasurementSystem();
    RegisterFolioClasses();
}

inline QString ShippedDefinition(const QString& Name)
{
    return QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/") + Name;
}

inline QString SampleData()
{
    return QStringLiteral(FOLIO_BINARY_DIR "/share/folio/data");
}

inline QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The component of the document named Name, as T.
template <class T> T* Named(TDesignDocument& Document, const QString& Name)
{
    return qobject_cast<T*>(Document.FindByName(Name));
}

} // namespace folio::test
