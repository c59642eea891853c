/*
 * Works out the locale of a language file and keeps Qt's base-module translation in step with it.
 * LangFileLocale prefers the file's [INFO] Locale and falls back on LocaleForLangFile with the
 * bare file name. ApplyQtTranslation always removes the translator held in installedTranslator's
 * static before trying a new one, so this code never has more than one installed.
 * ApplyQtTranslationOfLanguage passes it the locale of the file named in AppParams.
 */
#include "ui/QtTranslation.h"

#include "engine/Types.h"
#include "foundation/MemIniFile.h"
#include "ui/LangIniList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace kelvara
{

namespace
{

// The one translation of Qt's texts the program has installed.
std::unique_ptr<QTranslator> &installedTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QLocale LangFileLocale(const QString &FileName)
{
    if (QFileInfo(FileName).isFile()) {
        const TQzpMemIniFile ini(FileName);
        const QString name =
            ini.ReadString(QStringLiteral("INFO"), QStringLiteral("Locale"), QString()).trimmed();
        if (!name.isEmpty()) {
            const QLocale locale(name);
            // QLocale turns an unknown name into C: the file's name then decides.
            if (locale.language() != QLocale::C)
                return locale;
        }
    }
    // Reached for a missing file, a blank Locale, or a name that QLocale maps to C.
    return LocaleForLangFile(QFileInfo(FileName).fileName());
}

bool ApplyQtTranslation(const QLocale &Locale)
{
    std::unique_ptr<QTranslator> &current = installedTranslator();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (Locale.language() == QLocale::C || Locale.language() == QLocale::English)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

bool ApplyQtTranslationOfLanguage()
{
    const QString name = AppParams.LanguageIni.trimmed();
    // With no language file the locale is C, so the call only removes the installed translation.
    return ApplyQtTranslation(name.isEmpty() ? QLocale::c()
                                             : LangFileLocale(AppParams.LangDir + u'/' + name));
}

} // namespace kelvara
