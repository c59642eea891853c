/*
 * Reads and writes encoding profiles as UTF-8 INI files with MAIN, AUDIO and ADDITIONAL sections,
 * lists a folder's profiles as TProfileInfo records, and decides what each entry of the profile
 * list does, shows and how it is coloured. SaveProfile writes through an in-memory INI loaded from
 * the existing file, so keys it does not write survive. LoadProfile reads a shared parsed copy,
 * snaps or clamps each value to the lists and ranges the panels allow, and can report list values
 * that fell back. ListProfiles sorts the *.ini names, skips the last-session file, passes each to
 * AP_AddProfile, which keeps only files stamped with this program's AppName and AppVer, and then
 * calls SortProfiles. The entry functions turn a list index into a profile by subtracting
 * ProfileEntryFirst.
 */
#include "engine/settings/Profiles.h"

#include "engine/settings/SharedIni.h"
#include "engine/PROCS.h"
#include "foundation/Colors.h"
#include "foundation/Conversion.h"
#include "foundation/FileSearch.h"
#include "foundation/MemIniFile.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kelvara
{

// None of the functions below read this global: each takes its list as a parameter.
QVector<TProfileInfo> Profiles;

namespace
{

// SaveProfile, LoadProfile and ProfileHoldsSettings must use the same section names, or a saved
// value is not read back.
const QString sMain = QStringLiteral("MAIN");
const QString sAudio = QStringLiteral("AUDIO");
const QString sAdditional = QStringLiteral("ADDITIONAL");

// Also the "no colour" value of a profile: ProfileEntryColors ignores a BgColor or FontColor equal
// to White.
constexpr TColor White = 0xFFFFFF;

// The spin edits' limits.
constexpr int LowpassMin = 1000, LowpassMax = 32000;
// Upper bound for Volume as read from a file.
constexpr int VolumeFileMax = 300;
// A file volume of 0 is raised to this, so it loads as 1.
constexpr int VolumeTrackMin = 1; // the track bar's own minimum
constexpr int HoursMax = 24, MinutesMax = 60, SecondsMax = 60, MsMax = 999;

// The key names are ASCII literals, so Latin-1 conversion is exact.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A name's index equals the StereoMode value it stands for; LoadProfile's lookup and its fallback
// check both rely on that order.
const QStringList &stereoModeNames()
{
    static const QStringList names = {QStringLiteral("Auto"), QStringLiteral("Stereo"),
                                      QStringLiteral("JointStereo")};
    return names;
}

// Only whether TryStrToInt accepts the text matters; the parsed value is discarded.
bool isIntText(const QString &s)
{
    qint32 v = 0;
    return TryStrToInt(s, v);
}

// An integer text selects the entry with exactly that text; anything else the automatic one.
QString selectEntry(const QString &text, const QStringList &items)
{
    // indexOf > 0 rejects both a missing text (-1) and entry 0, the automatic word. Example: "128"
    // in the bit-rate list stays "128"; "130" gives items.first(), the automatic word.
    if (isIntText(text) && items.indexOf(text) > 0)
        return text;
    return items.first();
}

// Out-of-range values get the fallback rather than being clamped: with high 2, an index of 5
// becomes the fallback, not 2.
int validIndex(int v, int high, int fallback)
{
    return v >= 0 && v <= high ? v : fallback;
}

// Makes the path absolute and cleans it; symbolic links are not resolved, so the comparison is
// textual.
QString canonicalDir(const QString &dir)
{
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

// The list's colours by the style's first word; any other style: RGB(91, 91, 91) on white.
constexpr TColor WindowTextMark = 0xFF000000; // the system's window-text colour
// Word is matched against the first word of the upper-cased style name.
struct TStyleEntryColors {
    const char *Word;
    TColor Background, Text;
};
// The words are distinct, so at most one row matches even though the lookup loop does not stop at
// a match.
constexpr TStyleEntryColors StyleEntryColors[] = {
    {"AURIC", RGBToColor(63, 63, 63), RGBToColor(220, 220, 220)},
    {"CARBON", RGBToColor(25, 25, 25), RGBToColor(220, 220, 220)},
    {"CHARCOAL", RGBToColor(35, 35, 35), RGBToColor(220, 220, 220)},
    {"ICEBERG", White, WindowTextMark},
    {"LUNA", White, WindowTextMark},
    {"SILVER", White, WindowTextMark},
    {"SLATE", White, WindowTextMark},
    {"TABLETDARK", RGBToColor(44, 50, 78), RGBToColor(220, 220, 220)},
    {"COBALT", RGBToColor(4, 7, 14), White},
};

} // namespace

// The texts LoadProfile matches AudioBitrate against; a new list is built on each call because
// AutoWord comes from the caller.
QStringList ProfileBitrateItems(const QString &AutoWord)
{
    return {AutoWord,
            QStringLiteral("8"),
            QStringLiteral("16"),
            QStringLiteral("24"),
            QStringLiteral("32"),
            QStringLiteral("40"),
            QStringLiteral("48"),
            QStringLiteral("56"),
            QStringLiteral("64"),
            QStringLiteral("80"),
            QStringLiteral("96"),
            QStringLiteral("112"),
            QStringLiteral("128"),
            QStringLiteral("160"),
            QStringLiteral("192"),
            QStringLiteral("224"),
            QStringLiteral("256"),
            QStringLiteral("320")};
}

// The texts LoadProfile matches AudioSampling against, with the automatic word at index 0.
QStringList ProfileSamplingItems(const QString &AutoWord)
{
    return {AutoWord,
            QStringLiteral("8000"),
            QStringLiteral("11025"),
            QStringLiteral("12000"),
            QStringLiteral("16000"),
            QStringLiteral("22050"),
            QStringLiteral("24000"),
            QStringLiteral("32000"),
            QStringLiteral("44100"),
            QStringLiteral("48000")};
}

// AudioChannelsIndex selects from these three, so ChannelsHigh (2) is the last valid index.
QStringList ProfileChannelsItems(const QString &AutoWord)
{
    return {AutoWord, QStringLiteral("1 - Mono"), QStringLiteral("2 - Stereo")};
}

// NamesHigh and IntsHigh are last indices. The loop is also bounded by both containers' sizes.
// Text is not trimmed. Example: "jointstereo" with IgnoreCase becomes "JOINTSTEREO", matches name
// 2 and returns Ints[2]; " Stereo" matches nothing and returns Default.
int LookupIntByName(const QString &Text, const QStringList &Names, int NamesHigh, bool IgnoreCase,
                    int Default, int IntsHigh, const QVector<int> &Ints)
{
    if (NamesHigh != IntsHigh)
        return Default;
    const QLocale locale;
    const QString text = IgnoreCase ? locale.toUpper(Text) : Text;
    for (int i = 0; i <= NamesHigh && i < Names.size() && i < Ints.size(); ++i) {
        const QString name = IgnoreCase ? locale.toUpper(Names[i]) : Names[i];
        if (name == text)
            return Ints[i];
    }
    return Default;
}

// --- Writing and reading a profile ------------------------------------------------------------

bool SaveProfile(const QString &PresetFile, const TMainSettings &s, const QString &ProfileType,
                 const QString &SortIndex, QString *Error)
{
    // The type and sort index the callers name are not stored: a profile saved by the program
    // lists with the Type and SortIndex its file already holds, if any.
    Q_UNUSED(ProfileType);
    Q_UNUSED(SortIndex);
    // Loading the existing file first keeps the keys not written here; on a load failure nothing
    // is written.
    TQzpMemIniFile ini(PresetFile, TIniEncoding::Utf8);
    if (ini.LoadFailed()) {
        if (Error)
            *Error = ini.LoadErrorString();
        return false;
    }
    // AP_AddProfile lists only files whose MAIN section carries these two values.
    ini.WriteString(sMain, key("AppName"), QString::fromLatin1(ProfileAppName));
    ini.WriteString(sMain, key("AppVer"), QString::fromLatin1(ProfileAppVer));

    // From here on, the two-argument writes go to the current section.
    ini.SetCurrentSection(sAudio);
    // Any format other than MP3 or WAV is written as "extract"; LoadProfile compares the text
    // lower-cased.
    ini.WriteString(key("OutputFormat"), s.OutputFormat == ofMP3   ? QStringLiteral("MP3")
                                         : s.OutputFormat == ofWAV ? QStringLiteral("WAV")
                                                                   : QStringLiteral("extract"));
    const QString bitrate = s.AudioBitrate.trimmed();
    // A non-integer bit rate, such as the automatic word, is written empty; on load, selectEntry
    // then picks the automatic entry.
    ini.WriteString(key("AudioBitrate"), isIntText(bitrate) ? bitrate : QString());
    ini.WriteInteger(key("AudioBitrateMode"), s.BitrateMode);
    ini.WriteInteger(key("LamePreset"), s.Preset);
    const QString sampling = s.AudioSampling.trimmed();
    // A non-integer sampling rate is written as "0", which no list entry after index 0 holds, so
    // it loads as automatic.
    ini.WriteString(key("AudioSampling"), isIntText(sampling) ? sampling : QStringLiteral("0"));
    ini.WriteInteger(key("AudioChannels"), s.AudioChannelsIndex);
    // These words match stereoModeNames, so LookupIntByName maps them back to 1, 2 and 0.
    ini.WriteString(key("AudioStereoMode"), s.StereoMode == 1   ? QStringLiteral("Stereo")
                                            : s.StereoMode == 2 ? QStringLiteral("JointStereo")
                                                                : QStringLiteral("Auto"));
    ini.WriteInteger(key("AudioAlgoQuality"), s.AlgoQuality);
    ini.WriteBool(key("AudioLowpassFilterEnabled"), s.Lowpass);
    ini.WriteInteger(key("AudioLowpassFilter"), s.LowpassFreq);
    // Volume is floating point and stored as an integer: std::nearbyint in the default rounding
    // mode gives 99.4 → 99 and 99.5 → 100.
    ini.WriteInteger(key("Volume"), int(std::nearbyint(s.Volume)));

    ini.SetCurrentSection(sAdditional);
    ini.WriteBool(key("TimeStart"), s.TimeStart);
    ini.WriteInteger(key("TimeStartH"), s.TimeStartH);
    ini.WriteInteger(key("TimeStartM"), s.TimeStartM);
    ini.WriteInteger(key("TimeStartS"), s.TimeStartS);
    ini.WriteInteger(key("TimeStartMs"), s.TimeStartMs);
    ini.WriteBool(key("TimeEnd"), s.TimeEnd);
    ini.WriteInteger(key("TimeEndH"), s.TimeEndH);
    ini.WriteInteger(key("TimeEndM"), s.TimeEndM);
    ini.WriteInteger(key("TimeEndS"), s.TimeEndS);
    ini.WriteInteger(key("TimeEndMs"), s.TimeEndMs);
    // Returns UpdateFile's result, with Error filled by it.
    return ini.UpdateFile(Error);
}

bool LoadProfile(const QString &PresetFile, TMainSettings &s, QVector<TProfileFallback> *Fallbacks)
{
    // Returning before any assignment leaves s untouched.
    if (!QFileInfo(PresetFile).isFile())
        return false;
    // document owns the parsed file; ini refers into it, so document must outlive every read
    // below.
    const auto document = ReadSharedIni(PresetFile, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    if (ini.LoadFailed())
        return false;
    // str always reads from AUDIO; num takes its section.
    auto str = [&](const char *name, const QString &def) {
        return ini.ReadString(sAudio, key(name), def);
    };
    auto num = [&](const QString &section, const char *name, int def) {
        return ini.ReadInteger(section, key(name), def);
    };

    // A profile without the key keeps the current format.
    if (ini.ValueExists(sAudio, key("OutputFormat"))) {
        // Trimmed and lower-cased, so " WAV " gives ofWAV; any unknown text gives ofMP3.
        const QString format = str("OutputFormat", QString()).trimmed().toLower();
        s.OutputFormat = format == u"wav" ? ofWAV : format == u"extract" ? ofExtract : ofMP3;
    }
    // A missing key falls back to the current text, which is kept only if it is an integer entry
    // of the list; otherwise the automatic entry is chosen.
    s.AudioBitrate =
        selectEntry(str("AudioBitrate", s.AudioBitrate), ProfileBitrateItems(s.AutoWord));
    // Out-of-range values get fixed indexes (2 and 3), not the current ones.
    s.BitrateMode = validIndex(num(sAudio, "AudioBitrateMode", s.BitrateMode), BitrateModeHigh, 2);
    s.Preset = validIndex(num(sAudio, "LamePreset", s.Preset), PresetHigh, 3);
    s.AudioSampling =
        selectEntry(str("AudioSampling", s.AudioSampling), ProfileSamplingItems(s.AutoWord));
    // Applied as read: an index the list does not hold selects no entry, and no channel
    // count is then asked of the encoder (a mono source stays mono).
    s.AudioChannelsIndex = num(sAudio, "AudioChannels", s.AudioChannelsIndex);
    s.AudioChannels = s.AudioChannelsIndex >= 0 && s.AudioChannelsIndex <= ChannelsHigh
                          ? ProfileChannelsItems(s.AutoWord)[s.AudioChannelsIndex]
                          : QString();
    // A missing key reads "Auto" (0), and an unknown word gives the Default of 0.
    s.StereoMode = LookupIntByName(str("AudioStereoMode", QStringLiteral("Auto")),
                                   stereoModeNames(), 2, true, 0, 2, {0, 1, 2});
    s.AlgoQuality = validIndex(num(sAudio, "AudioAlgoQuality", s.AlgoQuality), AlgoQualityHigh, 0);
    s.Lowpass = ini.ReadBool(sAudio, key("AudioLowpassFilterEnabled"), s.Lowpass);
    // Clamped rather than rejected: 500 becomes 1000 and 40000 becomes 32000.
    s.LowpassFreq =
        std::clamp(num(sAudio, "AudioLowpassFilter", s.LowpassFreq), LowpassMin, LowpassMax);
    // Two steps: first clamped to 0..300, then raised to at least 1, so 0 → 1 and 400 → 300.
    const int volume =
        std::clamp(num(sAudio, "Volume", int(std::nearbyint(s.Volume))), 0, VolumeFileMax);
    s.Volume = std::max(volume, VolumeTrackMin);

    // The keys whose values come from a list: a text read that is not the value used fell
    // back (the same number or word, in another case or with blanks around it, did not).
    if (Fallbacks) {
        // The same text SaveProfile writes, so a file written by it never reports a fallback for
        // this key.
        const QString format = s.OutputFormat == ofMP3   ? QStringLiteral("MP3")
                               : s.OutputFormat == ofWAV ? QStringLiteral("WAV")
                                                         : QStringLiteral("extract");
        const struct {
            const char *name;
            QString used;
            bool index; // read as a number: "02" is 2
        } listed[] = {
            {"OutputFormat", format, false},
            {"AudioBitrate", s.AudioBitrate, false},
            {"AudioBitrateMode", QString::number(s.BitrateMode), true},
            {"LamePreset", QString::number(s.Preset), true},
            {"AudioSampling", s.AudioSampling, false},
            {"AudioStereoMode", stereoModeNames().value(s.StereoMode), false},
            {"AudioAlgoQuality", QString::number(s.AlgoQuality), true},
        };
        for (const auto &l : listed) {
            // A missing or blank value is never reported. Example: AudioBitrate "130" was replaced
            // by the automatic word, so {AudioBitrate, "130", automatic word} is pushed.
            // AudioChannels, Volume and the lowpass keys are not listed here and are never
            // reported.
            const QString read = str(l.name, QString()).trimmed();
            bool isNumber = false;
            const int number = read.toInt(&isNumber);
            if (read.isEmpty() || read.compare(l.used, Qt::CaseInsensitive) == 0 ||
                (l.index && isNumber && QString::number(number) == l.used))
                continue;
            Fallbacks->push_back({key(l.name), read, l.used});
        }
    }

    // The time parts are clamped to their spin-edit ranges one by one; start and end are not
    // checked against each other.
    s.TimeStart = ini.ReadBool(sAdditional, key("TimeStart"), s.TimeStart);
    s.TimeStartH = std::clamp(num(sAdditional, "TimeStartH", s.TimeStartH), 0, HoursMax);
    s.TimeStartM = std::clamp(num(sAdditional, "TimeStartM", s.TimeStartM), 0, MinutesMax);
    s.TimeStartS = std::clamp(num(sAdditional, "TimeStartS", s.TimeStartS), 0, SecondsMax);
    s.TimeStartMs = std::clamp(num(sAdditional, "TimeStartMs", s.TimeStartMs), 0, MsMax);
    s.TimeEnd = ini.ReadBool(sAdditional, key("TimeEnd"), s.TimeEnd);
    s.TimeEndH = std::clamp(num(sAdditional, "TimeEndH", s.TimeEndH), 0, HoursMax);
    s.TimeEndM = std::clamp(num(sAdditional, "TimeEndM", s.TimeEndM), 0, MinutesMax);
    s.TimeEndS = std::clamp(num(sAdditional, "TimeEndS", s.TimeEndS), 0, SecondsMax);
    s.TimeEndMs = std::clamp(num(sAdditional, "TimeEndMs", s.TimeEndMs), 0, MsMax);
    return true;
}

bool ProfileHoldsSettings(const QString &PresetFile)
{
    // The keys LoadProfile reads; anything else in a profile changes no setting.
    static const char *const audioKeys[] = {
        "OutputFormat",  "AudioBitrate",       "AudioBitrateMode",         "LamePreset",
        "AudioSampling", "AudioChannels",      "AudioStereoMode",          "AudioAlgoQuality",
        "Volume",        "AudioLowpassFilter", "AudioLowpassFilterEnabled"};
    static const char *const additionalKeys[] = {
        "TimeStart", "TimeStartH", "TimeStartM", "TimeStartS", "TimeStartMs",
        "TimeEnd",   "TimeEndH",   "TimeEndM",   "TimeEndS",   "TimeEndMs"};
    if (!QFileInfo(PresetFile).isFile())
        return false;
    const auto document = ReadSharedIni(PresetFile, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    if (ini.LoadFailed())
        return false;
    // Returns at the first key found; a file holding only MAIN keys gives false.
    for (const char *k : audioKeys)
        if (ini.ValueExists(sAudio, key(k)))
            return true;
    for (const char *k : additionalKeys)
        if (ini.ValueExists(sAdditional, key(k)))
            return true;
    return false;
}

// --- Listing ----------------------------------------------------------------------------------

QString ExpandProfileText(const QString &Text)
{
    // Replaces the two-character sequences backslash-n and backslash-t: "A\nB" as typed in the
    // file becomes "A", CR LF, "B".
    QString t = Text;
    t.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    t.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return t;
}

bool AP_AddProfile(const QString &fName, QVector<TProfileInfo> &List, const QLocale &Locale)
{
    const QFileInfo fi(fName);
    if (!fi.isFile())
        return false;
    const TQzpMemIniFile ini(fName, TIniEncoding::Utf8);
    const QString appVer = ini.ReadString(sMain, key("AppVer"), QString());
    const QString appName = ini.ReadString(sMain, key("AppName"), QString());
    // AppVer must equal ProfileAppVer as written, upper-casing aside; AppName is compared with
    // case ignored, so "kelvara" passes.
    if (appVer.toUpper() != QLatin1String(ProfileAppVer) ||
        appName.toUpper() != QString::fromLatin1(ProfileAppName).toUpper())
        return false;

    TProfileInfo p;
    p.ShortFileName = fi.fileName();
    p.DisplayName = ini.ReadString(sMain, key("DisplayName"), QString());
    // Falls back to the file name without its last extension: "My.Voice.ini" gives "My.Voice".
    if (p.DisplayName.isEmpty())
        p.DisplayName = fi.completeBaseName();
    p.ProfileType = ini.ReadString(sMain, key("Type"), QString());
    // Whether a profile is an extract profile comes from Type, not from its OutputFormat.
    p.Extract = p.ProfileType.toUpper() == u"EXTRACT";

    // Sort indexes are written with "."; the reader takes the locale's number format.
    QString sortText = ini.ReadString(sMain, key("SortIndex"), QStringLiteral("-1"));
    // Only the first dot is replaced: "1.5" read under a comma-decimal locale becomes "1,5", which
    // parses as 1.5.
    const qsizetype dot = sortText.indexOf(u'.');
    if (dot >= 0)
        sortText.replace(dot, 1, Locale.decimalPoint());
    QLocale reader = Locale;
    // Rejecting group separators makes "1,000" under an English locale fail, giving -1 rather than
    // 1000.
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = reader.toDouble(sortText.trimmed(), &ok);
    // A text that does not parse, or parses as infinity or NaN, gives -1.
    p.SortIndex = ok && std::isfinite(v) ? v : -1;

    // An unparsable colour gives White, which ProfileEntryColors treats as no colour; color is
    // reset before the second parse.
    TColor color = White;
    p.BgColor =
        TryParseColor(ini.ReadString(sMain, key("BgColor"), QStringLiteral("#FFFFFF")), color)
            ? color
            : White;
    color = White;
    p.FontColor =
        TryParseColor(ini.ReadString(sMain, key("FontColor"), QStringLiteral("#FFFFFF")), color)
            ? color
            : White;
    // Appended at the end; the order of the list is left to the caller.
    List.append(p);
    return true;
}

QVector<TProfileInfo> ListProfiles(const QString &ProfilesDir, const QString &LastProfileFile,
                                   const QLocale &Locale)
{
    QStringList files;
    SearchFiles(QStringLiteral("*.ini"), ProfilesDir, files, 0, true, true);
    QCollator collator(Locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, case-insensitive sort by the locale's collation; this is the order in which files
    // enter the list before SortProfiles.
    std::stable_sort(files.begin(), files.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });

    // The last-session file is left out by comparing cleaned absolute paths as text.
    const QString last = QDir::cleanPath(QFileInfo(LastProfileFile).absoluteFilePath());
    QVector<TProfileInfo> list;
    for (const QString &f : files)
        if (QDir::cleanPath(QFileInfo(f).absoluteFilePath()) != last)
            AP_AddProfile(f, list, Locale);
    // The second argument is the last index, so an empty list passes -1.
    SortProfiles(list, int(list.size()) - 1);
    return list;
}

// --- Entries ----------------------------------------------------------------------------------

TProfileEntryAction ProfileEntryAction(int Index, const QVector<TProfileInfo> &List,
                                       const QString &ProfilesDir, const QString &LastProfileFile)
{
    TProfileEntryAction a;
    // A negative Index, or Index ≥ 2 with an empty list, leaves Kind as Nothing.
    if (Index == ProfileEntryLastSession) {
        a.Kind = TProfileEntryAction::LoadFile;
        a.FileName = LastProfileFile;
    } else if (Index == ProfileEntryDefaults) {
        a.Kind = TProfileEntryAction::SetDefaults;
    } else if (Index >= ProfileEntryFirst && !List.isEmpty()) {
        int i = Index - ProfileEntryFirst;
        // With 3 profiles, Index 7 gives i = 5, which is beyond the last one, so profile 0 is
        // loaded.
        if (i > int(List.size()) - 1)
            i = 0;
        a.Kind = TProfileEntryAction::LoadFile;
        a.FileName = ProfilesDir + u'/' + List[i].ShortFileName;
    }
    return a;
}

bool IsInProfilesDir(const QString &FileName, const QString &ProfilesDir)
{
    // Linux names differ by case: the folders are compared exactly, after cleaning.
    return canonicalDir(QFileInfo(FileName).absolutePath()) == canonicalDir(ProfilesDir);
}

// Only the file name is compared; the folder is ignored. Example: "/x/VOICE.INI" matches List[1]
// "Voice.ini" and gives 3.
int ProfileEntryOf(const QVector<TProfileInfo> &List, const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    for (int i = 0; i < List.size(); ++i)
        if (List[i].ShortFileName.compare(name, Qt::CaseInsensitive) == 0)
            return i + ProfileEntryFirst;
    // 0, which is also the index of the last-session entry.
    return 0;
}

TProfileEntryColors ProfileEntryColors(int Index, const QVector<TProfileInfo> &List,
                                       const QString &StyleName, bool DarkStyle, bool Selected)
{
    // A style whose first word is not in the table keeps the grey background (91, 91, 91) with
    // white text.
    const QString style = GetFirstWord(StyleName.trimmed().toUpper());
    TColor bg = RGBToColor(91, 91, 91);
    TColor fg = White;
    for (const TStyleEntryColors &e : StyleEntryColors)
        if (style == QLatin1String(e.Word)) {
            bg = e.Background;
            fg = e.Text == WindowTextMark ? ColorToRGB(clWindowText) : e.Text;
        }

    // Profile colours override the style's: a non-white BgColor brings FontColor with it, even
    // when FontColor is white. A white BgColor with, say, a red FontColor gives red on white.
    const int p = Index - ProfileEntryFirst;
    if (p >= 0 && p < List.size()) {
        const TProfileInfo &info = List[p];
        if (info.BgColor != White) {
            bg = info.BgColor;
            fg = info.FontColor;
        } else if (info.FontColor != White) {
            bg = White;
            fg = info.FontColor;
        }
    }
    // Equal colours would hide the text, so they are replaced with dark grey and light grey.
    if (bg == fg) {
        bg = GrayColor(51);
        fg = GrayColor(230);
    }
    // The selection colours override everything above, including the profile's own colours.
    if (Selected) {
        bg = RGBToColor(95, 167, 111);
        fg = White;
    }
    // These two styles take a brightness change of 26 instead of the 10 used by other dark styles.
    if (style == u"COBALT" || style == u"TABLETDARK")
        bg = ChangeColorBrightness(bg, 26, false);
    else if (DarkStyle)
        bg = ChangeColorBrightness(bg, 10, false);

    TProfileEntryColors c;
    c.Background = bg;
    c.Text = fg;
    // The selected gradient runs from bg to bg changed by 15; otherwise it runs from bg changed by
    // 4 the other way, down to bg. TopLine is taken from the final bg.
    if (Selected) {
        c.GradientTop = bg;
        c.GradientBottom = ChangeColorBrightness(bg, 15, false);
    } else {
        c.GradientTop = ChangeColorBrightness(bg, 4, true);
        c.GradientBottom = bg;
    }
    c.TopLine = ChangeColorBrightness(bg, 6, false);
    return c;
}

QString ProfileEntryText(int Index, const QVector<TProfileInfo> &List,
                         const QString &LastSessionText, const QString &DefaultsText,
                         const QString &ExtractText)
{
    if (Index == ProfileEntryLastSession)
        return LastSessionText;
    if (Index == ProfileEntryDefaults)
        return DefaultsText;
    const int p = Index - ProfileEntryFirst;
    if (p < 0 || p >= List.size())
        return QString();
    // An extract profile always shows ExtractText, whatever its DisplayName; an index with no
    // profile gives empty text.
    return ExpandProfileText(List[p].Extract ? ExtractText : List[p].DisplayName);
}

} // namespace kelvara
