/*
 * MirrorEnabled copies Control's enabled state to Label once. After that, a filter owned by
 * Control copies the state on each EnabledChange. The filter holds Label through a QPointer, so a
 * deleted label is skipped.
 */
#include "ui/EnabledMirror.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kelvara
{

namespace
{

class TEnabledMirror : public QObject
{
  public:
    TEnabledMirror(QWidget *Label, QWidget *Control) : QObject(Control), FLabel(Label)
    {
        Control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::EnabledChange && FLabel)
            FLabel->setEnabled(static_cast<QWidget *>(Watched)->isEnabled());
        return false;
    }

  private:
    QPointer<QWidget> FLabel;
};

} // namespace

void MirrorEnabled(QWidget *Label, QWidget *Control)
{
    Label->setEnabled(Control->isEnabled());
    new TEnabledMirror(Label, Control);
}

} // namespace kelvara
