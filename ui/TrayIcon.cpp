/*
 * Wraps a QSystemTrayIcon that this object owns, passing single clicks and double clicks on it to
 * OnClick. The icon is shown only when the system has a tray and an icon has been set.
 */
#include "ui/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace kelvara
{

TSystemTrayIcon::TSystemTrayIcon() : FIcon(std::make_unique<QSystemTrayIcon>())
{
    // The icon itself is the connection's context, so the lambda is disconnected when the icon is
    // destroyed along with this object; context-menu requests are not passed to OnClick.
    QObject::connect(
        FIcon.get(), &QSystemTrayIcon::activated, FIcon.get(),
        [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                OnClick)
                OnClick();
        });
}

TSystemTrayIcon::~TSystemTrayIcon() = default;

bool TSystemTrayIcon::Available() const
{
    // A null icon counts as unavailable, so SetIcon must be called before Show, or Show does
    // nothing.
    return QSystemTrayIcon::isSystemTrayAvailable() && !FIcon->icon().isNull();
}

void TSystemTrayIcon::Show()
{
    if (Available())
        FIcon->show();
}

void TSystemTrayIcon::Hide()
{
    FIcon->hide();
}

bool TSystemTrayIcon::Visible() const
{
    return FIcon->isVisible();
}

void TSystemTrayIcon::SetToolTip(const QString &Text)
{
    FIcon->setToolTip(Text);
}

void TSystemTrayIcon::SetIcon(const QIcon &Icon)
{
    FIcon->setIcon(Icon);
}

void TSystemTrayIcon::SetMenu(QMenu *Menu)
{
    FIcon->setContextMenu(Menu);
}

} // namespace kelvara
