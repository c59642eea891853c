#include "ui/ReadOnlyLook.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace kelvara
{

namespace
{

void ApplyReadOnlyGround(QPlainTextEdit &Memo)
{
    // The style's ground of a disabled field, which the memo still takes from its window; its
    // other colours stay its own.
    QPalette p = Memo.palette();
    const QColor ground = p.color(QPalette::Disabled, QPalette::Base);
    if (p.color(QPalette::Active, QPalette::Base) == ground &&
        p.color(QPalette::Inactive, QPalette::Base) == ground)
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, ground);
    Memo.setPalette(p);
}

class TReadOnlyLook : public QObject
{
  public:
    explicit TReadOnlyLook(QPlainTextEdit &Memo) : QObject(&Memo), FMemo(Memo)
    {
        Memo.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::ApplicationPaletteChange ||
            Event->type() == QEvent::PaletteChange)
            ApplyReadOnlyGround(FMemo);
        return false;
    }

  private:
    QPlainTextEdit &FMemo;
};

} // namespace

void KeepReadOnlyLook(QPlainTextEdit *Memo)
{
    if (!Memo)
        return;
    ApplyReadOnlyGround(*Memo);
    new TReadOnlyLook(*Memo);
}

} // namespace kelvara
