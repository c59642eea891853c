#pragma once
// The product's one title, with the build's bitness: "Kelvara 1.5  [64-bit]" (two blanks
// before the bracket). Window captions, the progress window, the grid's row caption, reports
// and the encoder information written into tags all take it from here.
#include <QString>

namespace kelvara
{

QString AppTitleText();

} // namespace kelvara
