#pragma once
// The language files of the lang folder, the file chosen for the system's language on a first
// start, and loading a language file by its short name.
#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

namespace kelvara
{

class TAppStrings;

// One language file, as the Options window lists it.
struct TLangIniListItem {
    QString FileName; // full path
    QString LangName_InEnglish;
    QString LangName_Native; // empty when the file has none
    QString DisplayName;     // the value of the display-name key
};

class TLangIniList
{
  public:
    // Where a file's display name stands; a file whose value there is empty is not listed.
    QString SectionWithDisplayName = QStringLiteral("INFO");
    QString DisplayNameID = QStringLiteral("LangName_InEnglish");

    TLangIniListItem &Add();
    // Lists the files "*.<Ext>" of Dir (not its subfolders) in name order, letter case
    // ignored. A missing folder adds nothing; unreadable files and other entries are skipped.
    void AddIniFilesFromDir(const QString &Dir, const QString &Ext);

    int Count() const { return int(FItems.size()); }
    const TLangIniListItem &Items(int Index) const { return FItems.at(std::size_t(Index)); }
    const TLangIniListItem &operator[](int Index) const { return Items(Index); }

    // The first item whose native name, or whose file name without its folder, equals Name;
    // both sides upper-cased and trimmed. Null when none does.
    const TLangIniListItem *GetItemByNativeName(const QString &NativeName) const;
    const TLangIniListItem *GetItemByShortFileName(const QString &ShortFileName) const;

  private:
    std::vector<TLangIniListItem> FItems;
};

// The program's list of language files; built at start-up, freed with the main window's other
// shared objects.
extern std::unique_ptr<TLangIniList> LangIniList;

// Replaces LangIniList by a fresh list of the "*.ini" files of LangDir.
void PrepareLangIniList(const QString &LangDir);

// The language file a first start takes for Locale: "German.ini" for German and so on,
// "English.ini" for every language without a file of its own (the C locale too).
QString LangFileForLocale(const QLocale &Locale);
// The other way round: the language a file of that table is chosen for (case ignored), the C
// locale for "English.ini" and every other name.
QLocale LocaleForLangFile(const QString &ShortName);

// The locale the user wants messages in: the first of the system's interface languages, which
// follows LANGUAGE, then LC_ALL, LC_MESSAGES and LANG. None, "C" or "POSIX" give the C locale.
QLocale MessagesLocale();

// Overlays Strings with LangDir + "/" + ShortName. An empty name, or a path that is not a
// regular file (a folder, a FIFO), loads nothing and gives false.
bool LoadLangFile(TAppStrings &Strings, const QString &LangDir, const QString &ShortName);

} // namespace kelvara
