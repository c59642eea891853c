#pragma once
// Access letters of menu items: once a menu is open, a letter chooses its item. The letters are
// found in the captions as a menu opens, so every language file gets them, and a caption that
// brings its own letter ("&Datei") keeps it.
#include <QString>
#include <QStringList>

class QMenu;

namespace kelvara
{

// Each text with one "&" before a letter or digit of its own, unique among the texts (case
// ignored): a text's own "&x" first, then the first free letter that starts a word, then any
// free letter or digit; a text with none left shares its first letter or digit with another
// (the key then steps between them), and one without any stays as it is. "&&" is a literal "&".
QStringList WithAccessLetters(const QStringList &Texts);

// Gives the menu's items their letters each time it opens, after the captions of the moment.
void KeepAccessLetters(QMenu *Menu);

} // namespace kelvara
