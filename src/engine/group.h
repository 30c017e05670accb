#pragma once
// TQRGroup: a group header band that prints whenever the value of its expression changes.

#include "engine/band.h"
#include "expr/evvalue.h"
#include "platform/core/visibility.h"

#include <memory>

namespace folio {

class TQRBand;
class TQREvaluator;

// A group header: splits its master's records (a report's or a controller band's) where the value of
// Expression changes, printing itself before the first record of each group and its FooterBand after the
// last. Groups of one master nest in component order, the first outermost. With ReprintOnNewPage the
// header prints again at the top of every new page while the group is open.
class FOLIO_EXPORT TQRGroup : public TQRCustomBand
{
    Q_OBJECT
    Q_CLASSINFO("default:ReprintOnNewPage", "False")
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(folio::TQRBand* FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(folio::TComponent* Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)
public:
    explicit TQRGroup(TComponent* AOwner = nullptr);
    ~TQRGroup() override;

    QString Expression() const { return FExpression; }
    // Takes effect at the next build.
    void SetExpression(const QString& Value) { FExpression = Value; }
    TQRBand* FooterBand() const { return FFooterBand; }
    // The band becomes a group footer.
    void SetFooterBand(TQRBand* Value);
    TComponent* Master() const { return FMaster; }
    // Accepts a report or a controller band; anything else is ignored.
    void SetMaster(TComponent* Value);
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool Value) { FReprintOnNewPage = Value; }

    // Run state.
    bool HasValue() const { return FHasValue; }
    const TQREvValue& LastValue() const { return FLastValue; }
    bool HeaderOnPage() const { return FHeaderOnPage; }
    int HeaderPage() const { return FHeaderPage; }
    TQREvaluator* ExpressionEvaluator() const { return FExpressionEvaluator.get(); }

    // The group part of the band (called by its controller).
    bool IsGroup() const override { return true; }
    TComponent* GroupMaster() const override { return FMaster; }
    TQRCustomBand* GroupFooterBand() const override;
    void PrepareGroup() override;
    void FinishGroup() override;
    void CheckBreak() override;
    void CheckReprint() override;
    void RestartGroup() override;
    void ClearGroupValue() override { FHasValue = false; }
    bool Broken() const override { return FBroken; }
    void SetBroken(bool Value) override { FBroken = Value; }
    void PrintGroupHeader() override;
    void PrintGroupFooter() override;

    // Placed on a report without a master, the report becomes its master.
    void AttachReport(TQRCustomReport* Report) override;

    // Whether two group values differ: another kind, or another integer, float, text (exactly) or
    // boolean; two errors never differ.
    static bool ValuesDiffer(const TQREvValue& A, const TQREvValue& B);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TQREvaluator> FExpressionEvaluator;
    QString FExpression;
    TQRBand* FFooterBand = nullptr; // not owned
    TComponent* FMaster = nullptr;  // not owned
    bool FBroken = false;
    bool FReprintOnNewPage = false;
    TQREvValue FLastValue;
    bool FHasValue = false;
    bool FHeaderOnPage = false;
    int FHeaderPage = 1;
};

} // namespace folio
