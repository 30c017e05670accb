// The palette's entries from the band kinds and the class registry.
#include "designer/paletteitems.h"

#include "engine/band.h"
#include "engine/printable.h"
#include "platform/core/classregistry.h"
#include "platform/data/dataset.h"

#include <memory>

namespace folio {

// Key builds the text that FromKey matches against. A plain band is keyed by its TQRBandType
// number, so two ikBand entries differ only in BandType. ikBandClass, ikControl and ikComponent
// entries all fall to the class-name form, so a TQRGroup entry gives "class:TQRGroup".
QString TPaletteItem::Key() const
{
    switch (Kind) {
    case ikBand:
        return QStringLiteral("band:%1").arg(BandType);
    case ikChild:
        return QStringLiteral("child");
    case ikSubDetailHeader:
        return QStringLiteral("subdetail-header");
    case ikSubDetailFooter:
        return QStringLiteral("subdetail-footer");
    default:
        return QStringLiteral("class:") + ClassName;
    }
}

QList<TPaletteItem> TPaletteItems::Bands()
{
    // Each plain band is a TQRBand carrying its type number as an int, so Key gives "band:"
    // followed by that number.
    const auto Band = [](TQRBandType Type) {
        return TPaletteItem{TPaletteItem::ikBand, BandTypeCaption(Type), QStringLiteral("TQRBand"),
                            static_cast<int>(Type)};
    };
    // The sub-detail header and footer reuse rbGroupHeader and rbGroupFooter as BandType but have
    // kinds of their own. Their keys ("subdetail-header", "subdetail-footer") therefore never
    // clash with the "band:" key of a plain group footer.
    return {Band(rbTitle),
            Band(rbPageHeader),
            Band(rbColumnHeader),
            Band(rbDetail),
            {TPaletteItem::ikBandClass, QStringLiteral("Group Header"), QStringLiteral("TQRGroup")},
            Band(rbGroupFooter),
            {TPaletteItem::ikBandClass, QStringLiteral("Sub Detail"), QStringLiteral("TQRSubDetail")},
            {TPaletteItem::ikSubDetailHeader, QStringLiteral("Sub Detail Header"), QStringLiteral("TQRBand"),
             static_cast<int>(rbGroupHeader)},
            {TPaletteItem::ikSubDetailFooter, QStringLiteral("Sub Detail Footer"), QStringLiteral("TQRBand"),
             static_cast<int>(rbGroupFooter)},
            {TPaletteItem::ikChild, QStringLiteral("Child"), QStringLiteral("TQRChildBand")},
            Band(rbSummary),
            Band(rbPageFooter)};
}

namespace {

// The registered classes whose objects are of Base, by name.
QList<TPaletteItem> ClassesOf(const QMetaObject* Base, TPaletteItem::TKind Kind)
{
    QList<TPaletteItem> Items;
    QStringList Names = RegisteredClasses();
    Names.sort(Qt::CaseInsensitive);
    // The names were sorted case-insensitively, so the entries come out in that order.
    for (const QString& Name : Names) {
        // The registry knows factories, not classes: a sample object tells what a class is.
        const std::unique_ptr<TComponent> Sample(CreateComponent(Name, nullptr));
        // A name whose factory gives no object, or an object not derived from Base, is left out.
        // The unique_ptr frees the sample at the end of each pass.
        if (!Sample || !Sample->metaObject()->inherits(Base))
            continue;
        // The caption drops one leading 'T': "TQRLabel" shows as "QRLabel", and a name without it
        // shows unchanged.
        Items << TPaletteItem{Kind, Name.startsWith(QLatin1Char('T')) ? Name.mid(1) : Name, Name};
    }
    return Items;
}

} // namespace

QList<TPaletteItem> TPaletteItems::Controls()
{
    return ClassesOf(&TQRPrintable::staticMetaObject, TPaletteItem::ikControl);
}

QList<TPaletteItem> TPaletteItems::Components()
{
    return ClassesOf(&TDataSet::staticMetaObject, TPaletteItem::ikComponent);
}

TPaletteItem TPaletteItems::FromKey(const QString& Key)
{
    // Band keys are tried first, which also covers the "class:" keys of the ikBandClass entries.
    // Control and component entries, which create a sample of every registered class, are built
    // only for a key with the "class:" prefix.
    for (const TPaletteItem& Item : Bands())
        if (Item.Key() == Key)
            return Item;
    if (Key.startsWith(QStringLiteral("class:"))) {
        for (const TPaletteItem& Item : Controls() + Components())
            if (Item.Key() == Key)
                return Item;
    }
    // Not found gives a default entry: ikControl kind with an empty ClassName.
    return {};
}

} // namespace folio
