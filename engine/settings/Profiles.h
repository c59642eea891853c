#pragma once
// Encoding profiles: small INI files holding the Audio and Additional panels' settings, the
// listing of the profiles folder, the last-session profile, and what an entry of the profile
// list does and how it is coloured. Everything here works on plain records; the profile list
// control (ui/ProfileList.h) only shows and draws what these functions decide.
#include "engine/Settings.h"
#include "engine/Types.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kelvara
{

inline constexpr char ProfileAppName[] = "Kelvara";
inline constexpr char ProfileAppVer[] = "1.5";
inline constexpr char LastProfileShortName[] = "__Last.ini";

// One listed profile.
struct TProfileInfo {
    QString ShortFileName; // with extension, without folder
    QString DisplayName;
    double SortIndex = -1;
    QString ProfileType; // the Type key as read
    TColor BgColor = 0xFFFFFF;
    TColor FontColor = 0xFFFFFF;
    bool Extract = false; // Type is "EXTRACT" in any case
};

// The listed profiles of the main window, in listing order; entry i is shown at index i + 2
// of the profile list.
extern QVector<TProfileInfo> Profiles;

// The designed lists a profile selects entries of (index 0 first; entry 0 of the bit-rate,
// sampling and channel lists is the automatic word).
QStringList ProfileBitrateItems(const QString &AutoWord);
QStringList ProfileSamplingItems(const QString &AutoWord);
QStringList ProfileChannelsItems(const QString &AutoWord);
inline constexpr int BitrateModeHigh = 2, PresetHigh = 10, ChannelsHigh = 2, AlgoQualityHigh = 10;

// When NamesHigh differs from IntsHigh, Default; else the integer at the place of the first
// name equal to Text (both upper-cased by the locale when IgnoreCase), Default when none is.
int LookupIntByName(const QString &Text, const QStringList &Names, int NamesHigh, bool IgnoreCase,
                    int Default, int IntsHigh, const QVector<int> &Ints);

// Writes the settings of the Audio and Additional panels into PresetFile, keeping every key
// the profile writer does not write (a hand-made profile keeps its DisplayName, Type,
// SortIndex and colours). ProfileType and SortIndex are not stored. The file is replaced
// atomically: false (the reason in Error) leaves the old file whole; an existing file that
// cannot be read is not overwritten.
bool SaveProfile(const QString &PresetFile, const TMainSettings &Settings,
                 const QString &ProfileType = QString(), const QString &SortIndex = QString(),
                 QString *Error = nullptr);

// A value of a profile's list key that is none of the list's: the key, the text read, and the
// value used in its place, as the profile file writes it.
struct TProfileFallback {
    QString Key, Read, Used;
};

// Reads PresetFile into Settings, every key falling back as the profile rules say; a key the
// file lacks keeps the current value (the output format too). False, and Settings untouched,
// when the file does not exist or cannot be read. The window runs InitControls afterwards.
// Fallbacks, when given, gets each value that fell back (nobody watching an unattended run
// would know otherwise).
bool LoadProfile(const QString &PresetFile, TMainSettings &Settings,
                 QVector<TProfileFallback> *Fallbacks = nullptr);
// Whether PresetFile holds at least one of the keys LoadProfile reads.
bool ProfileHoldsSettings(const QString &PresetFile);

// "\n" in a profile text becomes CR LF, "\t" a tab.
QString ExpandProfileText(const QString &Text);

// Appends the profile fName to List when it is a profile of this program and version; the
// sort index is read with Locale's decimal separator. Whether it did.
bool AP_AddProfile(const QString &fName, QVector<TProfileInfo> &List,
                   const QLocale &Locale = QLocale());

// The profiles of ProfilesDir (its own *.ini files, not its subfolders), sorted by sort index,
// the last-session profile left out.
QVector<TProfileInfo> ListProfiles(const QString &ProfilesDir, const QString &LastProfileFile,
                                   const QLocale &Locale = QLocale());

// --- The profile list's entries ---------------------------------------------------------------

inline constexpr int ProfileEntryLastSession = 0;
inline constexpr int ProfileEntryDefaults = 1;
inline constexpr int ProfileEntryFirst = 2;

// What selecting entry Index of the list does.
struct TProfileEntryAction {
    enum TKind { Nothing, LoadFile, SetDefaults } Kind = Nothing;
    QString FileName; // for LoadFile
};
// Entry 0 loads the last-session profile, entry 1 sets the encoder defaults, entry k >= 2
// loads profile k - 2 (profile 0 when k - 2 is beyond the last one; nothing without profiles).
TProfileEntryAction ProfileEntryAction(int Index, const QVector<TProfileInfo> &List,
                                       const QString &ProfilesDir, const QString &LastProfileFile);

// The saved file is in ProfilesDir (then the list is rebuilt and the file's entry selected).
bool IsInProfilesDir(const QString &FileName, const QString &ProfilesDir);
// The list entry of the profile with that file name (ignoring case): its place + 2, else 0.
int ProfileEntryOf(const QVector<TProfileInfo> &List, const QString &FileName);

// How one entry is drawn.
struct TProfileEntryColors {
    TColor Background = 0; // also the combo box's own colour when not dropped down
    TColor Text = 0;
    TColor GradientTop = 0; // the fill runs from top to bottom
    TColor GradientBottom = 0;
    TColor TopLine = 0; // drawn along the top edge only when dropped down
};
TProfileEntryColors ProfileEntryColors(int Index, const QVector<TProfileInfo> &List,
                                       const QString &StyleName, bool DarkStyle, bool Selected);
// The text of entry Index (texts of entries 0 and 1 and of extract profiles given).
QString ProfileEntryText(int Index, const QVector<TProfileInfo> &List,
                         const QString &LastSessionText, const QString &DefaultsText,
                         const QString &ExtractText);

} // namespace kelvara
