/*
 * Fills the main window's combo boxes with their designed entries, decides from a snapshot of the
 * window's state which actions and controls are enabled, builds the audio-track entries from a
 * file's analysis, and answers the start-up questions about displays and Qt platforms. Each list
 * is returned index 0 first, so an entry's position is the value the enabling rules compare
 * against. InitControlsRules reads only its argument and returns a fresh set of flags.
 * ApplyFlipPanelLook copies one look record onto a panel.
 */
#include "ui/MainControls.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/MediaTables.h"
#include "engine/PROCS.h"

#include <cmath>

namespace kelvara
{

QStringList OutDirModeItems(const TMainModuleStrings &s)
{
    // Index 4 is the custom folder, the value that InitControlsRules and OutputPanelRightCaption
    // test for.
    return {s.OutDirMode_TheSame, s.OutDirMode_Desktop, s.OutDirMode_MyMusic,
            s.OutDirMode_MyDocuments, s.OutDirMode_Custom};
}

QStringList OutputExistsItems(const TMainModuleStrings &s)
{
    return {s.cbOutputExists_Rename, s.cbOutputExists_Overwrite, s.cbOutputExists_Skip};
}

QStringList AfterConversionItems(const TMainModuleStrings &s)
{
    return {s.cbAfterConversion_DoNothing, s.cbAfterConversion_CloseApplication,
            s.cbAfterConversion_CloseWindows};
}

QStringList OutputFormatItems()
{
    // The order 0 MP3, 1 WAV, 2 extract is the OutputFormat numbering that InitControlsRules
    // reads.
    return {QStringLiteral("MP3 - MPEG-1 Layer 3"), QStringLiteral("WAV - Uncompressed audio"),
            QStringLiteral("Try extract original audio stream")};
}

QStringList BitrateModeItems()
{
    // Index 2 (VBR) is the mode that enables the preset list instead of the bit-rate list.
    return {QStringLiteral("CBR - Constant bitrate"), QStringLiteral("ABR - Average bitrate"),
            QStringLiteral("VBR - Variable / LAME preset")};
}

QStringList AudioBitrateItems(const QString &AutoWord)
{
    // The automatic word takes index 0, so 8 kbit/s sits at index 1 and 320 kbit/s at index 17.
    QStringList items{AutoWord};
    for (const int kbps :
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
        items << QString::number(kbps);
    return items;
}

QStringList PresetItems()
{
    // The double blank before "80" and "70" lines the ranges up in the list.
    return {QStringLiteral("320 kbit/s CBR - Insane"),
            QStringLiteral("-V 0 : 220-260 kbit/s - Extreme"),
            QStringLiteral("-V 1 : 190-250 kbit/s"),
            QStringLiteral("-V 2 : 170-210 kbit/s - Standard"),
            QStringLiteral("-V 3 : 150-195 kbit/s"),
            QStringLiteral("-V 4 : 140-185 kbit/s - Medium"),
            QStringLiteral("-V 5 : 120-150 kbit/s"),
            QStringLiteral("-V 6 : 100-130 kbit/s"),
            QStringLiteral("-V 7 :  80-120 kbit/s"),
            QStringLiteral("-V 8 :  70-105 kbit/s"),
            QStringLiteral("-V 9 :  45-85 kbit/s")};
}

QStringList AudioSamplingItems(const QString &AutoWord)
{
    QStringList items{AutoWord};
    // After the automatic word, 8000 Hz is at index 1 and 48000 Hz at index 9.
    for (const int hz : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
        items << QString::number(hz);
    return items;
}

QStringList AudioChannelsItems(const QString &AutoWord)
{
    // Index 2 is stereo; the stereo-mode rule accepts 0 or 2, so mono turns it off.
    return {AutoWord, QStringLiteral("1 - Mono"), QStringLiteral("2 - Stereo")};
}

QStringList StereoModeItems()
{
    return {QStringLiteral("Auto"), QStringLiteral("L/R stereo"),
            QStringLiteral("Mid/Side stereo (Joint stereo)")};
}

QStringList AlgoQualityItems()
{
    // With Auto at index 0, quality q sits at index q + 1.
    return {QStringLiteral("Auto"),
            QStringLiteral("0 - Highest quality"),
            QStringLiteral("1"),
            QStringLiteral("2 - Recommended"),
            QStringLiteral("3"),
            QStringLiteral("4"),
            QStringLiteral("5 - LAME default"),
            QStringLiteral("6 - Good quality"),
            QStringLiteral("7 - Medium quality"),
            QStringLiteral("8 - Low quality"),
            QStringLiteral("9 - Poor quality")};
}

QStringList TagSettingsItems()
{
    // Index 1 is the custom metadata that enables the tag fields.
    return {QStringLiteral("Copy from source"), QStringLiteral("Add custom metadata"),
            QStringLiteral("No metadata")};
}

QStringList MP3TagsToWriteItems()
{
    return {QStringLiteral("ID3v1 & ID3v2"), QStringLiteral("ID3v2"), QStringLiteral("ID3v1")};
}

QStringList TagYearItems()
{
    QStringList items;
    // 2030 - 1930 + 1 = 101 years, which matches the reservation.
    items.reserve(101);
    for (int year = 1930; year <= 2030; ++year)
        items << QString::number(year);
    return items;
}

QStringList TagGenreItems()
{
    QStringList items;
    // Entry 0 is skipped, so the count is one less than the table's size.
    items.reserve(int(GenreNames.size()) - 1);
    for (std::size_t i = 1; i < GenreNames.size(); ++i)
        items << QString::fromLatin1(GenreNames[i].data(), qsizetype(GenreNames[i].size()));
    return items;
}

TControlsEnabled InitControlsRules(const TControlsState &st)
{
    TControlsEnabled e;
    const int rows = st.Grid.Rows;
    const int checked = st.Grid.Checked;
    const bool idle = !st.ConversionRunning;
    const bool mp3 = st.OutputFormat == 0;
    const bool extract = st.OutputFormat == 2;

    e.actSaveFileList = rows > 0;
    e.actShowHideFileInfo = rows > 0;
    e.actClearFileList = rows > 0 && idle && !st.AddingFiles;
    e.actInvertSelection = rows > 0 && idle;
    e.actPlay = rows > 0 && idle && !st.AddingFiles;
    e.actUncheckSelected = st.Grid.SelectedChecked > 0 && idle;
    e.actCheckSelected = st.Grid.SelectedUnchecked > 0 && idle;
    // Enabled only while some row is unchecked: with 5 rows and 5 checked, it is off.
    e.actCheckAll = rows > 0 && checked < rows && idle;
    // Enabled only while some row is checked, because Unchecked must be below the row count.
    e.actUncheckAll = rows > 0 && st.Grid.Unchecked < rows && idle;
    e.actSaveBAT = checked > 0 && idle && !st.AddingFiles;
    e.actConvert = checked > 0 && idle && !st.AddingFiles;
    e.actRemoveChecked = checked > 0 && idle && !st.AddingFiles;
    e.actExploreDirectory = st.ValidRowSelected;
    e.ShowMinimizeToTray = st.MainWindowVisible;
    e.AddingFiles = st.AddingFiles;

    e.OutDirCustom = st.OutDirMode == 4;

    e.cbAudioTrackNo = true;
    // VBR (mode 2) takes its rate from the preset list, so only CBR and ABR use the bit-rate box.
    e.cbAudioBitrate = mp3 && (st.BitrateMode == 0 || st.BitrateMode == 1);
    e.cbBitrateMode = mp3;
    e.cbAudioAlgoQuality = mp3;
    e.chAudioLowpass = mp3;
    e.cbPresets = mp3 && st.BitrateMode == 2;
    // Extraction keeps the source stream, so sampling, channels and volume are off; WAV keeps
    // them.
    e.cbAudioSampling = !extract;
    e.cbAudioChannels = !extract;
    e.tbAudioVolume = !extract;
    // Auto (0) and stereo (2) enable the stereo mode; mono (1) disables it.
    e.cbAudioStereoMode = mp3 && (st.AudioChannels == 0 || st.AudioChannels == 2);
    e.spedAudioLowpass = mp3 && st.Lowpass;

    e.TimeStartFields = st.TimeStart;
    e.TimeEndFields = st.TimeEnd;

    e.cbTagSettings = mp3 || extract;
    // Custom requires the tag box to be enabled, so WAV output with TagSettings 1 still disables
    // the fields.
    const bool custom = e.cbTagSettings && st.TagSettings == 1;
    e.TagFields = custom;
    // The track-number field is off while numbering is automatic.
    e.edTagTrackNo = custom && !st.TagAutoNumbering;
    e.actTagPaste = custom && st.TagClipboardFilled;
    e.fpTagVisible = mp3 || extract;
    return e;
}

QString AudioTrackAutoEntry(const TMainModuleStrings &s)
{
    return s.Auto + u' ' + s.FirstAudioTrack;
}

QString AudioTrackEntry(int n, const TAudioStreamInfo &Stream, const TMainModuleStrings &s)
{
    QString codec = Stream.Codec;
    // Any codec text holding "(MP3)" becomes plain "MP3".
    if (codec.contains(QLatin1String("(MP3)")))
        codec = QStringLiteral("MP3");
    // An empty language shows the language file's word for undefined.
    const QString language = Stream.Language.isEmpty() ? s.AudioLanguageUndefined : Stream.Language;
    QString entry = QString::number(n) + QStringLiteral(": ") + codec + QStringLiteral(" - ") +
                    QString::number(Stream.Bitrate) + QStringLiteral(" kbit/s") +
                    QStringLiteral(" - ") + s.AudioChannels + u' ' +
                    QString::number(Stream.Channels) + QStringLiteral(" - ") + s.AudioLanguage +
                    u' ' + language;
    // A stream without a bit rate: the first " - " followed by "0 kbit/s" goes.
    const qsizetype at = entry.indexOf(QLatin1String(" - 0 kbit/s"));
    if (at >= 0)
        entry.remove(at, 11);
    return entry;
}

QStringList AudioTrackItems(const TVideoFileInfo &Info, const TMainModuleStrings &s)
{
    QStringList items{AudioTrackAutoEntry(s)};
    int n = 0;
    for (const TAudioStreamInfo &stream : Info.AudioStreams) {
        // The loop stops at the first missing stream or after NumberOfAudioStreams entries,
        // whichever comes first; later streams are not listed.
        if (!stream.Exists || n >= Info.NumberOfAudioStreams)
            break;
        ++n;
        items << AudioTrackEntry(n, stream, s);
    }
    return items;
}

QString OutputPanelRightCaption(int OutDirMode, const QString &OutDirModeText,
                                const QString &OutDirText)
{
    // The folder text is trimmed only in custom mode; the mode text is used as given.
    return OutDirMode == 4 ? OutDirText.trimmed() : OutDirModeText;
}

QString VolumeLabelText(double Position)
{
    // The position is rounded to a whole number before conversion; a halfway value follows the
    // current rounding mode, which rounds to even by default.
    return VolumeToFactorStr(std::int32_t(std::nearbyint(Position))) + u'x';
}

} // namespace kelvara

namespace kelvara
{

bool IsAutoRunWithClose(const QStringList &Params)
{
    bool convert = false;
    bool close = false;
    for (const QString &p : Params) {
        // The text is trimmed and upper-cased, so " -autoconvert " matches.
        const QString u = p.trimmed().toUpper();
        // Both flags build up over every parameter, so their order does not matter; one flag alone
        // gives false.
        convert = convert || u == QLatin1String("-AUTOCONVERT");
        close = close || u == QLatin1String("-AUTOCLOSE");
    }
    return convert && close;
}

bool WantsOffscreenPlatform(const QStringList &Params, bool HasDisplay, bool HasWayland,
                            bool PlatformChosen)
{
    return !HasDisplay && !HasWayland && !PlatformChosen && IsAutoRunWithClose(Params);
}

bool StartFindsNoDisplay(const QStringList &Params, bool HasDisplay, bool HasWayland,
                         bool PlatformChosen)
{
    // This mirrors WantsOffscreenPlatform. With no display and no platform chosen, exactly one of
    // the two holds; with a display or a chosen platform, neither does.
    return !HasDisplay && !HasWayland && !PlatformChosen && !IsAutoRunWithClose(Params);
}

QString NoDisplayText(const QString &X11, bool X11Answers, const QString &Wayland,
                      bool WaylandAnswers)
{
    const TConsoleModuleStrings &cs = AppStrings.Console;
    // DISPLAY is checked first, so when both variables name displays that do not answer, it is the
    // one reported. An empty variable is passed over.
    if (!X11.isEmpty() && !X11Answers)
        return ConsoleText(cs.DisplayNotAnswering, {QStringLiteral("DISPLAY"), X11});
    if (!Wayland.isEmpty() && !WaylandAnswers)
        return ConsoleText(cs.DisplayNotAnswering, {QStringLiteral("WAYLAND_DISPLAY"), Wayland});
    // This is reached when no variable names a display, or when every named display answered.
    return cs.NoDisplay;
}

bool PlatformShowsWindows(const QString &PlatformName)
{
    // The comparison ignores case, so "Offscreen" and "MINIMAL" also count as showing no windows.
    return PlatformName.compare(QLatin1String("offscreen"), Qt::CaseInsensitive) != 0 &&
           PlatformName.compare(QLatin1String("minimal"), Qt::CaseInsensitive) != 0;
}

void ApplyFlipPanelLook(TQZNxFlipPanel &Panel, const TFlipPanelLook &Look)
{
    Panel.SetAdaptiveColors(Look.AdaptiveColors);
    Panel.SetHeaderStyle(Look.HeaderStyle);
    Panel.SetHeaderHotTrack(Look.HeaderHotTrack);
    Panel.SetHeaderHeight(Look.HeaderHeight);
    // The header font starts from the panel's current font; only its style is replaced, with bold
    // or no style at all.
    TFont font;
    font.SetFont(Panel.font());
    font.SetStyle(Look.HeaderFontBold ? TFontStyles(fsBold) : TFontStyles(0));
    Panel.SetHeaderFont(font);
    Panel.RightCaptionFont().SetColor(Look.RightCaptionColor);
    Panel.SetColor(Look.Color);
    Panel.SetHeaderColor(Look.HeaderColor);
    Panel.SetHeaderColorTo(Look.HeaderColorTo);
    Panel.SetHeaderHotColor(Look.HeaderHotColor);
    Panel.SetHeaderHotColorTo(Look.HeaderHotColorTo);
    Panel.SetToggleTriangleColor(Look.ToggleTriangleColor);
    Panel.SetToggleTriangleHotColor(Look.ToggleTriangleHotColor);
}

} // namespace kelvara
