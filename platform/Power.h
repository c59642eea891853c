#pragma once
// Powering the computer off after a batch, behind an interface so tests never do it.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelvara::platform
{

class PowerControl
{
  public:
    virtual ~PowerControl() = default;
    // Asks the system to power off; false on any failure.
    virtual bool PowerOff() = 0;
};

// Runs `systemctl poweroff` with a fixed argument list, never through a shell, without
// --force, so logind lets running programs close normally.
class SystemctlPowerControl : public PowerControl
{
  public:
    // Runs a program with arguments and returns its exit code (-1 when it did not run).
    using Runner = std::function<int(const QString &program, const QStringList &arguments)>;
    SystemctlPowerControl();
    explicit SystemctlPowerControl(Runner runner);
    bool PowerOff() override;

    static QString Program();       // the systemctl found in the system's own folders
    static QStringList Arguments(); // {"poweroff"}

  private:
    Runner runner_;
};

// The control the program uses; SystemctlPowerControl until replaced.
PowerControl &CurrentPowerControl();
// Replaces it (nullptr restores the real one); returns the previous one.
std::unique_ptr<PowerControl> SetPowerControl(std::unique_ptr<PowerControl> control);

} // namespace kelvara::platform
