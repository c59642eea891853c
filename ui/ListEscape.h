#pragma once
// Esc on an open list closes the list only. Qt closes a list's popup at the key's first stage
// and then hands the same key on to the window, whose own Esc would close the window as well.
#include <QObject>

class QWidget;

namespace kelvara
{

class TListEscape : public QObject
{
  public:
    // Watches the popups of the lists (combo boxes) that Window holds now, and the Esc keys
    // that reach Window itself.
    explicit TListEscape(QWidget *Window);

    // For the window's Esc action: closes a list that is open, and true when the key is a
    // list's (one was open, or has just been closed by this key); the window stays then.
    bool TakeEscape();

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    QWidget *FWindow;
    bool FListClosed = false;
};

} // namespace kelvara
