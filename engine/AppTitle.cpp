/*
 * Builds the window title from the program version and the build's pointer width.
 */
#include "engine/AppTitle.h"

namespace kelvara
{

QString AppTitleText()
{
    // Pointer bytes times 8 give the bitness: 8-byte pointers show "64".
    return QStringLiteral("Kelvara %1  [%2-bit]")
        .arg(QLatin1String(kProgramVersion))
        .arg(sizeof(void *) * 8);
}

} // namespace kelvara
