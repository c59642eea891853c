#pragma once
// The notification-area icon behind a small interface, so the window's tray logic runs in tests
// without a notification area. The real icon is used only where the desktop has a tray and the
// icon has a picture; elsewhere the window is minimised instead of hidden.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kelvara
{

class ITrayIcon
{
  public:
    virtual ~ITrayIcon() = default;
    // A tray exists and the icon can be shown in it.
    virtual bool Available() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    virtual void SetToolTip(const QString &Text) = 0;
    virtual void SetIcon(const QIcon &Icon) = 0;
    // The menu of a right click (not owned).
    virtual void SetMenu(QMenu *Menu) = 0;
    // Run on a click or double click on the icon.
    std::function<void()> OnClick;
};

// QSystemTrayIcon.
class TSystemTrayIcon : public ITrayIcon
{
  public:
    TSystemTrayIcon();
    ~TSystemTrayIcon() override;
    bool Available() const override;
    void Show() override;
    void Hide() override;
    bool Visible() const override;
    void SetToolTip(const QString &Text) override;
    void SetIcon(const QIcon &Icon) override;
    void SetMenu(QMenu *Menu) override;

  private:
    std::unique_ptr<QSystemTrayIcon> FIcon;
};

// A tray for tests: available or not as told, and it remembers what it was asked.
class TFakeTrayIcon : public ITrayIcon
{
  public:
    explicit TFakeTrayIcon(bool Available) : FAvailable(Available) {}
    bool Available() const override { return FAvailable && !FIcon.isNull(); }
    void Show() override { FVisible = Available(); }
    void Hide() override { FVisible = false; }
    bool Visible() const override { return FVisible; }
    void SetToolTip(const QString &Text) override { ToolTip = Text; }
    void SetIcon(const QIcon &Icon) override { FIcon = Icon; }
    void SetMenu(QMenu *Menu) override { this->Menu = Menu; }
    // A tray that starts (or ends) while the program runs.
    void SetAvailable(bool Available) { FAvailable = Available; }
    void Click()
    {
        if (OnClick)
            OnClick();
    }

    QString ToolTip;
    QMenu *Menu = nullptr;

  private:
    bool FAvailable;
    bool FVisible = false;
    QIcon FIcon;
};

} // namespace kelvara
