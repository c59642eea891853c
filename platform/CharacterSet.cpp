/*
 * Checks whether the C library's LC_CTYPE character set is UTF-8. If it is not, tries a fixed list
 * of UTF-8 locale names for LC_CTYPE alone and keeps the first one that takes.
 */
#include "platform/CharacterSet.h"

#include <clocale>
#include <initializer_list>
#include <langinfo.h>
#include <strings.h>

namespace kelvara::platform
{

bool CTypeIsUtf8()
{
    const char *codeset = ::nl_langinfo(CODESET);
    return codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

bool MakeCTypeUtf8()
{
    if (CTypeIsUtf8())
        return true;
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && CTypeIsUtf8())
            return true;
    return false;
}

} // namespace kelvara::platform
