#pragma once
// The product's one title, with the build's bitness: "Kelvara 1.5  [64-bit]" (two blanks
// before the bracket). Window captions, the progress window, the grid's row caption, reports
// and the encoder information written into tags all take it from here.
#include <QString>

namespace kelvara
{

// The program's own version: the title shows it, the update check compares it.
inline constexpr char kProgramVersion[] = "1.5";

QString AppTitleText();

} // namespace kelvara
