/*
 * Keeps one process-wide style-services object: an owned override in a function-local slot, with a
 * static default used whenever that slot is empty.
 */
#include "components/StyleServices.h"

#include "components/Canvas.h"

#include <QApplication>
#include <QPalette>

namespace kelvara
{

namespace
{

std::unique_ptr<IStyleServices> &Installed()
{
    static std::unique_ptr<IStyleServices> services;
    return services;
}

} // namespace

QString TDefaultStyleServices::ActiveStyleName() const
{
    return QStringLiteral("Windows");
}

bool TDefaultStyleServices::IsStyled() const
{
    return false;
}

std::optional<TColor> TDefaultStyleServices::StyleColor(TStyleColor Element) const
{
    // The four enabled text states share the Active group's ButtonText, and the disabled state
    // uses the Disabled group; scPanel and any other element have none.
    switch (Element) {
    case scButtonTextNormal:
    case scButtonTextHot:
    case scButtonTextPressed:
    case scButtonTextDefaulted:
        return ToTColor(QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    case scButtonTextDisabled:
        return ToTColor(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
    default:
        return std::nullopt;
    }
}

IStyleServices &StyleServices()
{
    static TDefaultStyleServices defaults;
    IStyleServices *installed = Installed().get();
    return installed ? *installed : defaults;
}

std::unique_ptr<IStyleServices> SetStyleServices(std::unique_ptr<IStyleServices> Services)
{
    // The previous override is moved out before the new one goes in, so the caller owns it.
    std::unique_ptr<IStyleServices> previous = std::move(Installed());
    Installed() = std::move(Services);
    return previous;
}

} // namespace kelvara
