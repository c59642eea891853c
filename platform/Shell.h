#pragma once
// Opening files, folders and addresses with the desktop's programs, behind a replaceable opener.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QDBusConnection;

namespace kelvara::platform
{

class Opener
{
  public:
    virtual ~Opener() = default;
    // Opens an address or a local file/folder with the desktop's handler.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // Shows the file selected in a file manager; opens its folder when none answers.
    virtual bool ShowItem(const QString &fileName) = 0;
};

// QDesktopServices, and org.freedesktop.FileManager1.ShowItems over the session bus.
class DesktopOpener : public Opener
{
  public:
    bool OpenUrl(const QUrl &url) override;
    bool ShowItem(const QString &fileName) override;

  protected:
    // The bus ShowItem asks (tests give a private one).
    virtual QDBusConnection Bus() const;
};

// Asks the file manager on bus to show the file selected; false when none answers. The file's
// URI is sent fully encoded, so blanks, "#", "%" and other characters arrive whole.
bool ShowItemOnBus(const QDBusConnection &bus, const QString &fileName);

Opener &CurrentOpener();
// Replaces the opener (nullptr restores the real one); returns the previous one.
std::unique_ptr<Opener> SetOpener(std::unique_ptr<Opener> opener);

// Told the address when the opener could not open it (no browser or handler started), so the
// user learns of it and can copy the address; empty: nothing is told. Returns the previous one.
using AddressNotOpenedNotice = std::function<void(const QString &address)>;
AddressNotOpenedNotice SetAddressNotOpenedNotice(AddressNotOpenedNotice notice);

// Shortcuts through the current opener. The two address openers tell the notice when the
// opener fails; an address they refuse to hand on is no failure to open.
bool OpenPath(const QString &path);    // a local file or folder
bool OpenAddress(const QString &text); // a web address or mailto:
// A link target from a text that outside input may have written: only an http or https address
// with a host, or a mailto: address, is opened; anything else opens nothing.
bool OpenWebAddress(const QString &text);
bool ShowInFolder(const QString &fileName);

} // namespace kelvara::platform
