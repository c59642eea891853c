/*
 * Builds the encoder's and the player's command lines, each as a shown text and as an argument
 * list made alongside it with splitPlain. GetEncodingParams drives the build. GetAudioParamsStr
 * and GetAdditionalParamsStr fill the codec, rate and time fields of the shared parameter record.
 * The seek split, the player's parameters and the one-pass command then read those fields, so the
 * order of these calls matters, and the record's input and output names must be set beforehand.
 * The Play and command-line window handlers build once to get the encoder's path, analyse the
 * file, and build again with its media information.
 */
#include "engine/tools/CommandLines.h"

#include "engine/AppStrings.h"
#include "engine/MediaTables.h"
#include "engine/PROCS.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Conversion.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kelvara
{

namespace
{

const QString Q = QStringLiteral("\"");
const QString ProgramTitle = QStringLiteral("Kelvara");

// Millisecond counts as seconds with three decimals; ss4 pads the seconds to four digits.
QString ss(std::int32_t ms)
{
    return MsToSecStr(ms, 0, 3);
}
QString ss4(std::int32_t ms)
{
    return MsToSecStr(ms, 4, 3);
}

// Splits a text that holds no double quote: blanks and tabs separate arguments.
QStringList splitPlain(const QString &text)
{
    // Runs of blanks give no empty arguments and an empty text gives an empty list: " -vn  -sn "
    // splits into -vn and -sn.
    QStringList out;
    QString cur;
    bool inArg = false;
    for (QChar ch : text) {
        if (ch == u' ' || ch == u'\t') {
            if (inArg)
                out += cur;
            cur.clear();
            inArg = false;
        } else {
            cur += ch;
            inArg = true;
        }
    }
    if (inArg)
        out += cur;
    return out;
}

// A track item k reads audio stream k - 1; a missing record reads as empty.
const TAudioStreamInfo &audioStream(const TVideoFileInfo &info, int index)
{
    // A static record, so the returned reference stays valid after the call.
    static const TAudioStreamInfo none;
    if (index < 0 || index >= int(info.AudioStreams.size()))
        return none;
    return info.AudioStreams[std::size_t(index)];
}

// The program's integer conversion of a typed text; nullopt for anything else.
std::optional<std::int32_t> toInt(const QString &text)
{
    qint32 v = 0;
    if (!TryStrToInt(text.trimmed(), v))
        return std::nullopt;
    return v;
}

bool isAuto(const TMainSettings &s, const QString &text)
{
    // Matches the configured word in any letter case, with blanks around the text ignored.
    return text.trimmed().toUpper() == s.AutoWord.toUpper();
}

std::int32_t roundedVolume(const TMainSettings &s)
{
    return std::int32_t(std::nearbyint(s.Volume));
}

QString fileNameOnly(const QString &path)
{
    // Only '/' separates; a path without one is returned whole, since lastIndexOf gives -1.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Position just behind the quoted input name of a one-pass text (its prefix holds no quote),
// or 0 when there is none.
qsizetype behindInputName(const QString &onePass, const QString &fIn)
{
    const qsizetype open = onePass.indexOf(Q);
    // Example: for -y  -i "a.mkv" ... the first quote opens the name, the check compares "a.mkv"
    // with both quotes, and the result is the index just past the closing quote.
    if (open < 0 || onePass.mid(open, fIn.size() + 2) != Q + fIn + Q)
        return 0;
    return open + fIn.size() + 2;
}

} // namespace

QString GetAudioCodecStr(const TMainSettings &s)
{
    switch (s.OutputFormat) {
    case ofMP3:
        return QStringLiteral("libmp3lame");
    case ofExtract:
        return QStringLiteral("copy");
    default:
        return {};
    }
}

QString GetExt(const TMainSettings &s, const TVideoFileInfo &info, bool bIncludeDot,
               const QString &Codec)
{
    Q_UNUSED(Codec);
    QString ext = s.OutputFormat == ofMP3 ? QStringLiteral("mp3") : QStringLiteral("wav");
    if (s.OutputFormat == ofExtract) {
        // Track 0 reads the first stream, as max with 1 maps it to index 0; CodecFF is used over
        // Codec whenever it is not empty.
        const TAudioStreamInfo &a = audioStream(info, std::max(s.AudioTrack, 1) - 1);
        const QString codec = a.CodecFF.isEmpty() ? a.Codec : a.CodecFF;
        ext = CodecToExt(codec, QStringLiteral("UNSUPPORTED"));
        // The upper-case WAV is what ApplyWavDecodeRule tests for before it drops the stream copy.
        if (ext == u"UNSUPPORTED")
            ext = QStringLiteral("WAV");
    }
    return bIncludeDot ? u'.' + ext : ext;
}

QString GetMapParams(const TMainSettings &s, const TVideoFileInfo &info, QStringList *args)
{
    const int k = s.AudioTrack;
    QString r;
    // Example: AudioTrack 2 of three streams gives -map 0: with the second record's StreamIndex;
    // track 0, or one above the count, gives an empty text.
    if (k > 0 && k <= int(info.NumberOfAudioStreams))
        r = QStringLiteral("-map 0:") + QString::number(audioStream(info, k - 1).StreamIndex);
    if (args)
        *args = splitPlain(r);
    return r;
}

QString GetAudioParamsStr(TEncodingParams &ep, const TMainSettings &s, const TVideoFileInfo &info,
                          bool ShowErrors, const TCmdLineWarningSink &warn, QStringList *args)
{
    const bool mp3 = s.OutputFormat == ofMP3;
    QString t;
    ep.AudioCodec = GetAudioCodecStr(s);
    // 0 is constant rate, 1 average rate, and any other value a preset.
    ep.MP3BitrateMode = s.BitrateMode == 0 ? bmCbr : s.BitrateMode == 1 ? bmAbr : bmPreset;
    ep.AudioBitrate = -1;
    ep.LamePreset = -1;
    // Counts the rejected texts, so every warning is shown before the marker is returned.
    int rejected = 0;
    const bool rateMode = ep.MP3BitrateMode == bmCbr || ep.MP3BitrateMode == bmAbr;

    if (mp3 && rateMode) {
        if (isAuto(s, s.AudioBitrate)) {
            // Auto takes the source stream's rate, or 128 when unknown; constant rate then passes
            // it through RoundUpToStdBitrate after clamping it to 65535 to fit the 16-bit
            // parameter.
            int br = audioStream(info, std::max(s.AudioTrack - 1, 0)).Bitrate;
            if (br < 1)
                br = 128;
            if (ep.MP3BitrateMode == bmCbr)
                br = RoundUpToStdBitrate(std::uint16_t(std::min(br, 65535)), 64, 64, 320);
            ep.AudioBitrate = br;
        } else if (const auto v = toInt(s.AudioBitrate)) {
            ep.AudioBitrate = *v;
        } else {
            ++rejected;
            if (ShowErrors && warn)
                warn(FormatLangStr(AppStrings.Main.AudioBitrateMustBeInteger, s.AudioBitrate));
        }
    }

    ep.AudioSampling = -1;
    if (!isAuto(s, s.AudioSampling)) {
        if (const auto v = toInt(s.AudioSampling)) {
            ep.AudioSampling = *v;
        } else {
            ++rejected;
            if (ShowErrors && warn)
                warn(FormatLangStr(AppStrings.Main.AudioSamplingMustBeInteger, s.AudioSampling));
        }
    }

    ep.AudioChannels = -1;
    if (!isAuto(s, s.AudioChannels)) {
        // Only the first word counts, so a text such as "2 stereo" gives 2; a text that is not an
        // integer adds no -ac and shows no warning, unlike rate and sampling.
        const QString first = s.AudioChannels.section(u' ', 0, 0);
        if (const auto v = toInt(first); v && !first.isEmpty())
            ep.AudioChannels = *v;
    }

    if (mp3) {
        // The stereo options are left out when the channel choice's index is 1.
        if (s.StereoMode > 0 && s.AudioChannelsIndex != 1) {
            if (s.StereoMode == 1)
                t += QStringLiteral(" -joint_stereo 0");
            else if (s.StereoMode == 2)
                t += QStringLiteral(" -joint_stereo 1");
        }
        if (s.AlgoQuality > 0)
            t += QStringLiteral(" -compression_level ") + QString::number(s.AlgoQuality - 1);
        if (s.Lowpass)
            t += QStringLiteral(" -cutoff ") + QString::number(s.LowpassFreq);
    }

    ep.AudioVolume = roundedVolume(s);

    // AudioBitrate stays -1 outside the MP3 rate modes, so WAV, extract and presets get no -b:a
    // from here.
    if (ep.AudioBitrate > 0 && rateMode) {
        t += QStringLiteral(" -b:a ") + QString::number(ep.AudioBitrate) + u'k';
        if (ep.MP3BitrateMode == bmAbr)
            t += QStringLiteral(" -abr 1");
    }
    if (mp3 && ep.MP3BitrateMode == bmPreset) {
        // Preset 0 means a fixed 320k, preset n gives quality n - 1, and a negative preset adds
        // nothing.
        if (s.Preset == 0)
            t += QStringLiteral(" -b:a 320k");
        else if (s.Preset > 0)
            t += QStringLiteral(" -q:a ") + QString::number(s.Preset - 1);
    }
    if (ep.AudioSampling > 0)
        t += QStringLiteral(" -ar ") + QString::number(ep.AudioSampling);
    if (ep.AudioChannels > 0)
        t += QStringLiteral(" -ac ") + QString::number(ep.AudioChannels);
    // 100 is taken as unchanged and adds no filter.
    if (ep.AudioVolume != 100)
        t += QStringLiteral(" -af volume=") + VolumeToFactorStr(ep.AudioVolume);

    if (!ep.AudioCodec.isEmpty())
        t = QStringLiteral("-c:a ") + ep.AudioCodec + t;
    // The text holds no double quote afterwards, as splitPlain requires.
    t.remove(Q);

    // Extract copies the stream, so every other option is dropped, and a rejected text does not
    // return the marker there.
    if (ep.AudioCodec == u"copy") {
        t = QStringLiteral("-c:a copy");
    } else if (rejected > 0) {
        if (args)
            *args = QStringList{ParamsErrorMarker};
        return ParamsErrorMarker;
    }
    // An out-of-range track gives an empty map text; the trailing blank it leaves is trimmed
    // below.
    if (s.AudioTrack > 0)
        t += u' ' + GetMapParams(s, info);
    // Example: MP3 at constant 192 with auto sampling and channels, volume 100 and no other MP3
    // option gives -vn -sn -c:a libmp3lame -b:a 192k.
    const QString r = (QStringLiteral("-vn -sn ") + t).trimmed();
    if (args)
        *args = splitPlain(r);
    return r;
}

QString GetAdditionalParamsStr(TEncodingParams &ep, const TMainSettings &s, bool ShowErrors,
                               const IFileRows *rows, std::int32_t RowIndex, QStringList *args)
{
    Q_UNUSED(ShowErrors);
    QString r;
    if (rows && RowIndex >= 0 && rows->IsChapterRow(RowIndex)) {
        const TFileRow &row = rows->Row(RowIndex);
        // A chapter without a proper range must not convert with the previous row's range.
        ep.StartOffsetMs = -1;
        ep.EndOffsetMs = -1;
        ep.DurationMs = -1;
        // Example: a chapter from 60000 to 90000 gives start 60000, end 90000 and a duration of
        // 30000 ms.
        if (ChapterRangeValid(row)) {
            ep.StartOffsetMs = row.ChapterStart;
            ep.EndOffsetMs = row.ChapterEnd;
            ep.DurationMs = row.ChapterEnd - row.ChapterStart;
        }
    } else {
        ep.DurationMs = -1;
        ep.StartOffsetMs = -1;
        if (s.TimeStart) {
            const std::int32_t start = TimeStartMsOf(s);
            // A start of 0 or less stays -1, meaning no seek.
            if (start > 0)
                ep.StartOffsetMs = start;
        }
        ep.EndOffsetMs = -1;
        if (s.TimeEnd) {
            ep.EndOffsetMs = TimeEndMsOf(s);
            // An end before the start becomes 0, so the duration below is clamped to 0.
            if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < ep.StartOffsetMs)
                ep.EndOffsetMs = 0;
            // Without a start (-1) the duration is the end itself.
            std::int64_t d = std::int64_t(ep.EndOffsetMs) - ep.StartOffsetMs;
            // Example: start 10000 and end 25000 give 15000; with no start, end 25000 gives 25000
            // + 1 - 1.
            if (ep.StartOffsetMs == -1)
                d -= 1;
            ep.DurationMs = d < 0 ? 0 : std::int32_t(d);
        }
    }
    // A duration of 0 still adds -t; only -1 leaves the time open.
    if (ep.DurationMs >= 0)
        r = QStringLiteral(" -t ") + ss(ep.DurationMs);
    r = r.trimmed();
    if (args)
        *args = splitPlain(r);
    return r;
}

QString GetFFplayParamsStr(TEncodingParams &ep, const TMainSettings &s)
{
    QString opts;
    // The player gets padded seconds, and -t only for a positive duration; GetEncodingParams sets
    // that duration to the whole length when no range is chosen.
    if (ep.StartOffsetMs > 0)
        opts += QStringLiteral("-ss ") + ss4(ep.StartOffsetMs) + u' ';
    if (ep.DurationMs > 0)
        opts += QStringLiteral(" -t ") + ss4(ep.DurationMs);
    if (s.Volume != 100)
        opts += QStringLiteral(" -af volume=") + VolumeToFactorStr(roundedVolume(s)) + u' ';
    const QString mid = u' ' + opts + QStringLiteral(" -sn -window_title ");
    const QString title = ProgramTitle + QStringLiteral(" - ") + fileNameOnly(ep.fIn) +
                          QStringLiteral(" - Press Q to exit!");

    // The title is one argument in the list, while the text needs quotes around it.
    ep.ArgsFFplay =
        QStringList{QStringLiteral("-i"), ep.fIn} + splitPlain(mid) + QStringList{title};
    return QStringLiteral(" -i ") + Q + ep.fIn + Q + mid + Q + title + Q;
}

QString GetPreviewParams_Encoding(TEncodingParams &ep)
{
    QString r;
    // A quick seek goes before -i and an exact one after it, as in the one-pass command.
    if (ep.StartOffsetQuickMs > 0)
        r += QStringLiteral("-ss ") + ss4(ep.StartOffsetQuickMs) + u' ';
    r += QStringLiteral(" -i ") + Q + ep.fIn + Q + u' ';
    if (ep.StartOffsetSlowMs > 0)
        r += QStringLiteral("-ss ") + ss4(ep.StartOffsetSlowMs) + u' ';
    r += u' ' + ep.ParamsAudio + u' ' + ep.ParamsAdditional + QStringLiteral(" - | ") + Q +
         ep.ffplay + Q + QStringLiteral(" -i - -window_title ") + Q + ProgramTitle +
         QStringLiteral(" - Conversion Preview - Press Q to exit!") + Q;
    return r;
}

void GetEncodingParams(TEncodingParams &ep, const TMainSettings &s, const TVideoFileInfo &info,
                       bool ShowErrors, const IFileRows *rows, std::int32_t RowIndex,
                       const TCmdLineEnv &env)
{
    ep.DisableSubtitles = true;
    // Resolved at each call, so a changed tool path takes effect on the next build.
    ep.ffmpeg = env.FFmpegExe ? env.FFmpegExe() : GetFFmpegExe(AppParams);
    ep.ffplay = env.FFplayExe ? env.FFplayExe() : GetFFplayExe(AppParams);

    QString quick, slow;
    ep.StartOffsetQuickMs = -1;
    ep.StartOffsetSlowMs = -1;

    QStringList audioArgs, additionalArgs;
    // The time-range step sets StartOffsetMs, which the seek split below reads.
    ep.ParamsAudio = GetAudioParamsStr(ep, s, info, ShowErrors, env.Warn, &audioArgs);
    ep.ParamsAdditional =
        GetAdditionalParamsStr(ep, s, ShowErrors, rows, RowIndex, &additionalArgs);

    // Seek quickly to 40 s before the start, then exactly for the rest.
    if (ep.StartOffsetMs > 0) {
        // Example: start 100000 gives a quick seek to 60 s before -i and an exact 40 s after it;
        // start 30000 is within 40 s, so only an exact 30 s seek follows the input, and the quick
        // seek is left out.
        ep.StartOffsetQuickMs = ep.StartOffsetMs - 40000;
        if (ep.StartOffsetQuickMs <= 0) {
            slow = QStringLiteral("-ss ") + ss(ep.StartOffsetMs) + u' ';
            ep.StartOffsetSlowMs = ep.StartOffsetMs;
        } else {
            quick = QStringLiteral("-ss ") + ss(ep.StartOffsetMs - 40000);
            ep.StartOffsetSlowMs = 40000;
            slow = QStringLiteral("-ss ") + ss(40000) + u' ';
        }
    }

    // The player gets the whole file's length; the encoder's options are built already.
    if (ep.StartOffsetMs <= 0 && ep.EndOffsetMs <= 0)
        ep.DurationMs =
            std::int32_t(std::min<std::int64_t>(std::int64_t(info.Seconds) * 1000, INT32_MAX));

    // The player and the preview read the offsets and the duration, so they come after the seek
    // split and the whole-length duration.
    ep.ParamsFFplay = GetFFplayParamsStr(ep, s);
    ep.ParamsPreviewEncoding = GetPreviewParams_Encoding(ep);
    ep.ParamsALL = ep.ParamsAudio + u' ' + ep.ParamsAdditional;

    // A WAV's 32-bit sizes end at 4 GiB: a longer one the encoder writes as RF64 when asked,
    // else it leaves sizes that declare nothing.
    const bool wav = QFileInfo(ep.fOut).suffix().compare(u"wav", Qt::CaseInsensitive) == 0;
    const QString rf64 = wav ? QStringLiteral("-rf64 auto ") : QString();
    // The text before the input name holds no double quote, which behindInputName relies on.
    const QString head = QStringLiteral("-y ") + quick + QStringLiteral(" -i ");
    ep.Params_OnePass = head + Q + ep.fIn + Q + u' ' + slow + ep.ParamsAudio + u' ' +
                        ep.ParamsAdditional + u' ' + rf64 + Q + ep.fOut + Q;
    // The names join the list whole, so blanks inside them stay in one argument.
    ep.Args_OnePass = splitPlain(head) + QStringList{ep.fIn} + splitPlain(slow) + audioArgs +
                      additionalArgs + splitPlain(rf64) + QStringList{ep.fOut};
}

bool ApplyWavDecodeRule(TEncodingParams &ep, const TMainSettings &s, const QString &extWithDot)
{
    // Only the exact upper-case ".WAV" matches, as GetExt gives when it has no extension for the
    // stream.
    if (s.OutputFormat != ofExtract || extWithDot != u".WAV")
        return false;
    static const QString copy = QStringLiteral("-c:a copy");
    // Searched behind the input name, so a name holding the words stays as it is.
    const qsizetype at =
        ep.Params_OnePass.indexOf(copy, behindInputName(ep.Params_OnePass, ep.fIn));
    if (at < 0)
        return false;
    ep.Params_OnePass.remove(at, copy.size());
    // The list: the first "-c:a" "copy" pair behind the input name (argument 3 or 5).
    const qsizetype from = ep.Args_OnePass.indexOf(QStringLiteral("-i")) + 2;
    for (qsizetype i = from; i + 1 < ep.Args_OnePass.size(); ++i)
        if (ep.Args_OnePass[i] == u"-c:a" && ep.Args_OnePass[i + 1] == u"copy") {
            ep.Args_OnePass.remove(i, 2);
            break;
        }
    return true;
}

bool ChapterRangeValid(const TFileRow &row)
{
    // The difference is taken in 64 bits, so extreme values cannot overflow.
    return std::int64_t(row.ChapterEnd) - row.ChapterStart > 0;
}

// --- Handlers -----------------------------------------------------------------------------

std::optional<TToolCommand> actPlayExecute(TEncodingParams &ep, TVideoFileInfo &info,
                                           const TMainSettings &s, const TCmdLineHost &host)
{
    // Any open preview is closed before the player starts.
    if (host.ClosePreview)
        host.ClosePreview();
    const int rows = host.Rows ? host.Rows->RowCount() : 0;
    int sel = host.SelectedRow ? host.SelectedRow() : -1;
    // With rows but no selection, row 0 is selected and played.
    if (rows > 0 && sel < 0) {
        sel = 0;
        if (host.SelectRow)
            host.SelectRow(0);
    }
    if (!host.Rows || !host.Rows->IsValidRowIndex(sel))
        return std::nullopt;
    const QString file = host.Rows->Row(sel).FullFileName;

    // The first build resolves the encoder's path for the analysis; the second uses the new input
    // name and the media information the analysis filled in.
    GetEncodingParams(ep, s, info, false, host.Rows, sel, host.Env);
    if (host.Analyze)
        host.Analyze(ep.ffmpeg, file, info);
    ep.fIn = file;
    GetEncodingParams(ep, s, info, false, host.Rows, sel, host.Env);

    TToolCommand cmd;
    cmd.Exe = ep.ffplay;
    // A path with a blank is quoted; replacing doubled quotes undoes the wrap for a path that came
    // quoted already.
    cmd.ExeText = ep.ffplay.contains(u' ') ? Q + ep.ffplay + Q : ep.ffplay;
    cmd.ExeText.replace(QStringLiteral("\"\""), Q);
    cmd.Params = ep.ParamsFFplay;
    cmd.Args = ep.ArgsFFplay;
    if (host.Run)
        host.Run(cmd);
    return cmd;
}

QStringList CmdLineWindowLines(TEncodingParams &ep, TVideoFileInfo &info, const TMainSettings &s,
                               const TCmdLineHost &host)
{
    // A first build with placeholders and no row, then media information cleared, so without a
    // selected row the lines show the placeholders.
    static const QString outPlaceholder = QStringLiteral("<output_file>");
    ep.fIn = QStringLiteral("<input_file>");
    ep.fOut = outPlaceholder;
    GetEncodingParams(ep, s, info, false, nullptr, -1, host.Env);
    ClearVideoFileInfo(info);

    const int sel = host.SelectedRow ? host.SelectedRow() : -1;
    if (host.Rows && host.Rows->IsValidRowIndex(sel)) {
        ep.fIn = host.Rows->Row(sel).FullFileName;
        if (host.Analyze)
            host.Analyze(ep.ffmpeg, ep.fIn, info);
        GetEncodingParams(ep, s, info, false, host.Rows, sel, host.Env);
        if (host.Wait)
            host.Wait(150);
    }

    // The extension comes from the analysed media information, or from the record
    // ClearVideoFileInfo left when no row is selected.
    const QString ext = GetExt(s, info, true);
    ApplyWavDecodeRule(ep, s, ext);

    // Tidy the options for reading; the input name itself is shown as it is.
    const qsizetype nameEnd = behindInputName(ep.Params_OnePass, ep.fIn);
    // When the name is not found, both ends are 0, so head and name are empty and the whole text
    // is tidied.
    const qsizetype nameStart = nameEnd > 0 ? nameEnd - ep.fIn.size() - 2 : 0;
    QString head = ep.Params_OnePass.left(nameStart);
    const QString name = ep.Params_OnePass.mid(nameStart, nameEnd - nameStart);
    QString tail = ep.Params_OnePass.mid(nameEnd);
    // Runs of three blanks, as empty options leave between their separators, become one.
    head.replace(QStringLiteral("   "), QStringLiteral(" "));
    tail.replace(QStringLiteral("   "), QStringLiteral(" "));
    const QString quotedOut = Q + outPlaceholder + Q;
    // The output placeholder is removed, as the third line shows the output name.
    if (const qsizetype at = tail.indexOf(quotedOut); at >= 0)
        tail.remove(at, quotedOut.size());
    if (const qsizetype at = tail.indexOf(outPlaceholder); at >= 0)
        tail.remove(at, outPlaceholder.size());
    // The text begins with "-y", so trimming moves nothing before the name.
    QString p = (head + name + tail).trimmed();
    // The line break goes before the first -vn behind the name, so a name holding -vn is not
    // split.
    if (const qsizetype at = p.indexOf(QStringLiteral("-vn"), head.size() + name.size()); at >= 0)
        p.replace(at, 3, QStringLiteral("\r\n-vn"));

    return QStringList{Q + ep.ffmpeg + Q, p, Q + QStringLiteral("output_file") + ext + Q};
}

QStringList actShowCmdLineExecute(bool byAction, TEncodingParams &ep, TVideoFileInfo &info,
                                  const TMainSettings &s, const TCmdLineHost &host)
{
    // From the action, a missing toggle, or one that hides the window, returns an empty list
    // without building.
    if (byAction && !(host.ToggleCmdLineWindow && host.ToggleCmdLineWindow()))
        return {};
    const QStringList lines = CmdLineWindowLines(ep, info, s, host);
    if (host.ShowCmdLineWindow)
        host.ShowCmdLineWindow(lines);
    return lines;
}

} // namespace kelvara
