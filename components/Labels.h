#pragma once
// The pack's plain label: a QLabel with typed tag values, anchored controls and the platform
// label's ellipsis, which shortens a text that does not fit (text() keeps it whole).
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

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *Event) override;

  private:
    TEllipsisPosition FEllipsisPosition = epNone;
    TQzpTagExt FTagExt;
};

} // namespace kelvara
