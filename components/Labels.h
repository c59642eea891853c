#pragma once
// The pack's plain label: a QLabel with typed tag values, anchored controls and the platform
// label's ellipsis, which shortens a text that does not fit (text() keeps it whole).
#include "components/AnchoredControls.h"
#include "components/Common.h"

#include <QLabel>
#include <cstdint>

namespace kelvara
{

enum TEllipsisPosition : std::uint8_t { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };

// The elide mode of an ellipsis position (epNone: Qt::ElideNone, the text is clipped).
Qt::TextElideMode ElideModeOf(TEllipsisPosition Position);

class TQzpLabel : public QLabel
{
    Q_OBJECT

  public:
    explicit TQzpLabel(QWidget *Parent = nullptr);
    explicit TQzpLabel(const QString &Caption, QWidget *Parent = nullptr);
    ~TQzpLabel() override;

    TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
    // With an ellipsis the label may become narrower than its text.
    void SetEllipsisPosition(TEllipsisPosition Value);

    TQzpTagExt &TagExt() { return FTagExt; }
    // Controls glued to the label's sides move with it.
    TQzpAnchoredControls &AnchoredControls() { return FAnchoredControls; }

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

  private:
    TEllipsisPosition FEllipsisPosition = epNone;
    TQzpTagExt FTagExt;
    TQzpAnchoredControls FAnchoredControls{this};
};

} // namespace kelvara
