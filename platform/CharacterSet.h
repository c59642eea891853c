#pragma once
// The C library's character set. Qt reads and writes file names as UTF-8 whatever the locale,
// but the C library (and through it the MediaInfo library, which turns its wide-character
// names into bytes with it) follows LC_CTYPE: when that is not UTF-8, as when LANG names a
// locale that is not installed and the C library stays in "C", every name that is not ASCII
// would be lost there.
namespace kelvara::platform
{

// Whether the C library's current character set is UTF-8.
bool CTypeIsUtf8();

// Makes LC_CTYPE UTF-8 ("C.UTF-8") when its character set is not; the other categories stay.
// Call once at start, after the application object has read the environment's locale. True
// when LC_CTYPE is UTF-8 afterwards.
bool MakeCTypeUtf8();

} // namespace kelvara::platform
