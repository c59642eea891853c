#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the language of the
// program's language file: the translation of Qt's base module that the system carries for
// that file's locale, switched with the language.
#include <QLocale>
#include <QString>

namespace kelvara
{

// The locale a language file speaks: its [INFO] "Locale" ("de"), else the language the first
// start chooses that file for; C (Qt's own English) when neither names one.
QLocale LangFileLocale(const QString &FileName);
// Installs Qt's translation for Locale in place of the one installed before; English, or a
// locale the system has no translation for, leaves Qt's own English. True when one is in place.
bool ApplyQtTranslation(const QLocale &Locale);
// The same for the language file the program uses now (AppParams' LangDir and LanguageIni).
bool ApplyQtTranslationOfLanguage();

} // namespace kelvara
