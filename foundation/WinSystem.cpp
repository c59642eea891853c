#include "foundation/WinSystem.h"

#include "platform/KnownFolders.h"
#include "platform/Power.h"

namespace kelvara
{

bool PowerOffWindows()
{
    return platform::CurrentPowerControl().PowerOff();
}

QString GetAppDir()
{
    QString dir = platform::ExecutableFolderPath();
    // One trailing "/." and then one trailing "/" go; the root keeps its "/".
    if (dir.endsWith(u"/.") && dir.size() > 2)
        dir.chop(2);
    if (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString GetTempDir(const QString &Default)
{
    const QString dir = platform::TempFolderPath();
    if (dir.isEmpty())
        return Default;
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace kelvara
