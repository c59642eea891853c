/*
 * Builds the list of language files from a folder, finds items by native name or by file name,
 * maps the system locale to a language file and back, and loads a chosen file into the program's
 * strings. PrepareLangIniList replaces the global list with a fresh one that takes its display
 * names from the INFO section's LangName_InEnglish key. AddIniFilesFromDir reads each file once
 * and keeps only those with a non-empty display name. A single table serves both locale mappings,
 * so one file can be reached from several languages but maps back only to the first row that names
 * it.
 */
#include "ui/LangIniList.h"

#include "engine/AppStrings.h"
#include "foundation/FileSearch.h"
#include "foundation/MemIniFile.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace kelvara
{

std::unique_ptr<TLangIniList> LangIniList;

TLangIniListItem &TLangIniList::Add()
{
    // The reference is to the vector's element, so the next Add may move it; callers fill it in
    // before adding another.
    return FItems.emplace_back();
}

void TLangIniList::AddIniFilesFromDir(const QString &Dir, const QString &Ext)
{
    if (Dir.isEmpty() || !QFileInfo(Dir).isDir())
        return;
    // Both "ini" and ".ini" become the pattern "*.ini".
    QString ext = Ext;
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    QStringList files;
    SearchFiles(QStringLiteral("*.") + ext, Dir, files, 0, true, true);
    // The folder's own order is arbitrary here; name order makes the Options list and the
    // first-of-two-equal-names rule the same on every machine.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(files.begin(), files.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName());
        // Names equal apart from letter case fall back to a case-sensitive comparison of the full
        // paths, so every pair has a fixed order.
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString &path : std::as_const(files)) {
        if (!QFileInfo(path).isFile())
            continue; // a folder or a FIFO named like a language file is never opened
        const TQzpMemIniFile ini(path, TIniEncoding::None);
        if (ini.LoadFailed())
            continue;
        // A missing section or key gives the empty default, and the file is skipped.
        const QString display = ini.ReadString(SectionWithDisplayName, DisplayNameID, QString());
        if (display.isEmpty())
            continue;
        TLangIniListItem &item = Add();
        item.FileName = path;
        item.DisplayName = display;
        // These two keys are read by their own names, whatever DisplayNameID is; with the default
        // settings DisplayName and LangName_InEnglish hold the same text.
        item.LangName_InEnglish =
            ini.ReadString(SectionWithDisplayName, QStringLiteral("LangName_InEnglish"), QString());
        item.LangName_Native =
            ini.ReadString(SectionWithDisplayName, QStringLiteral("LangName_Native"), QString());
    }
}

namespace
{

QString key(const QString &s)
{
    // Upper-cased, then trimmed: " deutsch " and "DEUTSCH" give the same key.
    return s.toUpper().trimmed();
}

} // namespace

const TLangIniListItem *TLangIniList::GetItemByNativeName(const QString &NativeName) const
{
    const QString wanted = key(NativeName);
    // A linear scan in list order; the first match wins, and an empty name matches the first item
    // without a native name.
    for (const TLangIniListItem &item : FItems)
        if (key(item.LangName_Native) == wanted)
            return &item;
    return nullptr;
}

const TLangIniListItem *TLangIniList::GetItemByShortFileName(const QString &ShortFileName) const
{
    const QString wanted = key(ShortFileName);
    // Only the file name is compared; the folder part of the stored path is ignored.
    for (const TLangIniListItem &item : FItems)
        if (key(QFileInfo(item.FileName).fileName()) == wanted)
            return &item;
    return nullptr;
}

void PrepareLangIniList(const QString &LangDir)
{
    // The old list is freed here, so any item pointer taken from it no longer points to a live
    // item.
    LangIniList = std::make_unique<TLangIniList>();
    LangIniList->SectionWithDisplayName = QStringLiteral("INFO");
    LangIniList->DisplayNameID = QStringLiteral("LangName_InEnglish");
    LangIniList->AddIniFilesFromDir(LangDir, QStringLiteral("ini"));
}

namespace
{

struct TLocaleLangFile {
    QLocale::Language Language;
    const char *File;
};

// The languages that have a file of their own. Norwegian covers Bokmål and Nynorsk, every
// Portuguese takes the Brazilian file, and Croatian, Serbian and Bosnian share one.
constexpr TLocaleLangFile kLocaleLangFiles[] = {
    {QLocale::Arabic, "Arabic.ini"},
    {QLocale::Bulgarian, "Bulgarian.ini"},
    {QLocale::Chinese, "Chinese.ini"},
    {QLocale::Czech, "Czech.ini"},
    {QLocale::Danish, "Danish.ini"},
    {QLocale::German, "German.ini"},
    {QLocale::Greek, "Greek.ini"},
    {QLocale::Spanish, "Spanish.ini"},
    {QLocale::Finnish, "Finnish.ini"},
    {QLocale::French, "French.ini"},
    {QLocale::Hebrew, "Hebrew.ini"},
    {QLocale::Hungarian, "Hungarian.ini"},
    {QLocale::Icelandic, "Icelandic.ini"},
    {QLocale::Italian, "Italian.ini"},
    {QLocale::Japanese, "Japanese.ini"},
    {QLocale::Korean, "Korean.ini"},
    {QLocale::Dutch, "Dutch.ini"},
    {QLocale::NorwegianBokmal, "Norwegian.ini"},
    {QLocale::NorwegianNynorsk, "Norwegian.ini"},
    {QLocale::Polish, "Polish.ini"},
    {QLocale::Portuguese, "Portuguese_BR.ini"},
    {QLocale::Romanian, "Romanian.ini"},
    {QLocale::Russian, "Russian.ini"},
    {QLocale::Croatian, "Croatian.ini"},
    {QLocale::Serbian, "Croatian.ini"},
    {QLocale::Bosnian, "Croatian.ini"},
    {QLocale::Slovak, "Slovak.ini"},
    {QLocale::Albanian, "Albanian.ini"},
    {QLocale::Swedish, "Swedish.ini"},
    {QLocale::Thai, "Thai.ini"},
    {QLocale::Turkish, "Turkish.ini"},
    {QLocale::Ukrainian, "Ukrainian.ini"},
    {QLocale::Belarusian, "Belarusian.ini"},
    {QLocale::Slovenian, "Slovenian.ini"},
    {QLocale::Estonian, "Estonian.ini"},
    {QLocale::Latvian, "Latvian.ini"},
    {QLocale::Lithuanian, "Lithuanian.ini"},
    {QLocale::Vietnamese, "Vietnamese.ini"},
};

} // namespace

QString LangFileForLocale(const QLocale &Locale)
{
    // Only the language is compared, region and script ignored: every Portuguese locale gives the
    // Brazilian file, and every Chinese locale gives Chinese.ini.
    for (const TLocaleLangFile &row : kLocaleLangFiles)
        if (row.Language == Locale.language())
            return QString::fromLatin1(row.File);
    return QStringLiteral("English.ini");
}

QLocale LocaleForLangFile(const QString &ShortName)
{
    for (const TLocaleLangFile &row : kLocaleLangFiles)
        if (ShortName.compare(QLatin1String(row.File), Qt::CaseInsensitive) == 0)
            return QLocale(row.Language);
    return QLocale::c();
}

QLocale MessagesLocale()
{
    // value(0) gives an empty string when the system names no interface language.
    const QString first = QLocale::system().uiLanguages().value(0);
    if (first.isEmpty() || first == u"C" || first == u"POSIX")
        return QLocale::c();
    // The first name, such as "de-DE", is parsed into a locale.
    return QLocale(first);
}

bool LoadLangFile(TAppStrings &Strings, const QString &LangDir, const QString &ShortName)
{
    // A name made only of spaces counts as empty.
    if (ShortName.trimmed().isEmpty())
        return false;
    const QString path = LangDir + u'/' + ShortName;
    if (!QFileInfo(path).isFile())
        return false;
    // The result is whatever LoadFromFile reports.
    return Strings.LoadFromFile(path);
}

} // namespace kelvara
