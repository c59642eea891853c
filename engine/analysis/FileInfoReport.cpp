/*
 * Turns an analysed record and a prober result into plain texts and nodes for the file information
 * window, and builds the saved text report from what the window shows. The general and
 * audio-stream texts format the record's values. AudioStreamRecordCount limits the audio streams
 * to those that have both a count and a record, and the report uses the same limit. The encoder's
 * stream lines are cut into a stream text and details. ProbeTree builds FORMAT, STREAMS and
 * CHAPTERS nodes whose kinds ProbeKindColor maps to light or dark shades. The caption functions
 * read the shared string table AppStrings.FileInfo.
 */
#include "engine/analysis/FileInfoReport.h"

#include "engine/AppStrings.h"
#include "engine/tools/Progress.h"
#include "foundation/Colors.h"
#include "foundation/Strings.h"

#include <algorithm>

namespace kelvara
{

namespace
{

QString Groups(qint64 v)
{
    // Digits are grouped with a blank as the separator.
    return Int64ToStrSep(v, QLatin1Char(' '));
}

QString SizeText(qint64 size)
{
    // The window shows the FileSizeToStr text first with the grouped byte count in brackets;
    // FileInfoReportText writes the two the other way round.
    return FileSizeToStr(size, QStringLiteral(" bytes")) + QStringLiteral(" (") + Groups(size) +
           QStringLiteral(" bytes)");
}

// Lines of a widget or library text, whatever their line ends.
QStringList Lines(const QString &Text)
{
    QString t = Text;
    // CR LF is replaced before splitting at LF so that no stray CR is left at line ends. A lone CR
    // stays inside its line, and a text ending in a line break gives a last empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

void AddKeyRows(TProbeNode &Node, const TFFPairList &Pairs, int Kind)
{
    // Each pair becomes a leaf "key: value" with the parent's kind, expanded and without children.
    for (const auto &pair : Pairs)
        Node.Children.push_back({pair.first + QStringLiteral(": ") + pair.second, Kind, false, {}});
}

TProbeNode Branch(const QString &Text, const TFFPairList &Pairs, int Kind, bool Collapsed = false)
{
    TProbeNode node{Text, Kind, Collapsed, {}};
    AddKeyRows(node, Pairs, Kind);
    return node;
}

QString LastValue(const TFFPairList &Pairs, const QString &Key)
{
    // Keys may repeat, so the last occurrence wins. An absent key and an empty value both give an
    // empty text.
    QString value;
    for (const auto &pair : Pairs)
        if (pair.first == Key)
            value = pair.second;
    return value;
}

} // namespace

TGeneralInfoTexts GeneralInfoTexts(const TVideoFileInfo &Info)
{
    TGeneralInfoTexts t;
    t.FileSize = SizeText(Info.FileSize);
    t.Duration = Info.DurationStr;
    t.OverallBitrate = Groups(Info.OverallBitrate) + QStringLiteral(" kbit/s");
    // The format info is added in brackets only when there is some. The bitrate always gets "
    // kbit/s", so 0 shows as "0 kbit/s".
    t.Format = Info.FormatInfo.isEmpty()
                   ? Info.Format
                   : Info.Format + QStringLiteral(" (") + Info.FormatInfo + QLatin1Char(')');
    t.EncodedApplication = Info.EncodedApplication;
    t.NumberOfDataStreams = QString::number(Info.NumberOfDataStreams);
    t.NumberOfAudioStreams = QString::number(Info.NumberOfAudioStreams);
    return t;
}

int AudioStreamRecordCount(const TVideoFileInfo &Info)
{
    // A file listing 3 audio streams with 2 records gives 2, so indexing AudioStreams below never
    // goes past its end.
    return std::min<int>(Info.NumberOfAudioStreams, static_cast<int>(Info.AudioStreams.size()));
}

TAudioStreamTexts AudioStreamTexts(const TVideoFileInfo &Info, int AudioStreamNo)
{
    TAudioStreamTexts t;
    // A file may list more streams than there are records: those stay empty.
    if (AudioStreamNo < 1 || AudioStreamNo > AudioStreamRecordCount(Info))
        return t;
    const TAudioStreamInfo &a = Info.AudioStreams[static_cast<size_t>(AudioStreamNo - 1)];
    t.CodecAlone = a.Codec;
    // For example, codec "AAC" with ID "mp4a-40-2" gives "AAC (ID: mp4a-40-2)", while CodecAlone
    // stays "AAC".
    t.Codec = a.CodecID.isEmpty()
                  ? a.Codec
                  : a.Codec + QStringLiteral(" (ID: ") + a.CodecID + QLatin1Char(')');
    t.Profile = a.Profile;
    if (a.Bitrate != 0)
        t.Bitrate = Groups(a.Bitrate) + QStringLiteral(" kbit/s  ") + a.BitrateMode;
    // Bitrate, sampling rate and bits per sample are left empty when they are 0, but channels,
    // frames and video delay are always written, so 0 channels shows as "0".
    t.Channels = QString::number(a.Channels);
    if (a.SamplingRate != 0)
        t.SamplingRate = Groups(a.SamplingRate) + QStringLiteral(" Hz");
    if (a.BitsPerSample != 0)
        t.BitsPerSample = QString::number(a.BitsPerSample);
    t.Frames = QStringLiteral("~ ") + Groups(a.Frames);
    t.VideoDelay = QString::number(a.VideoDelay) + QStringLiteral(" ms");
    t.Language = a.Language;
    // The size is skipped when its text is empty or "0"; otherwise the percentage follows in
    // brackets.
    if (!a.StreamSizeStr.isEmpty() && a.StreamSizeStr != QLatin1String("0"))
        t.StreamSize = a.StreamSizeStr + QStringLiteral(" (") +
                       QString::number(a.StreamSizeInPercent) + QStringLiteral("%)");
    t.EncodedLibrary = a.EncodedLibrary;
    t.StreamIndex = QString::number(a.StreamIndex);
    return t;
}

TStreamLine SplitStreamLine(const QString &Line)
{
    // The cut is at the second colon because the stream text has one of its own. "Stream
    // #0:1(eng): Audio: aac" gives "Stream #0:1(eng)" and "Audio: aac", while "Audio: aac" alone
    // has no second colon and becomes all details.
    const qsizetype first = Line.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : Line.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return {QString(), Line.trimmed()};
    return {Line.left(second).trimmed(), Line.mid(second + 1).trimmed()};
}

int StreamDetailsKind(const QString &Details)
{
    // The kind word is the lower-cased text before the first colon. "Video: h264" gives pnkVideo,
    // while "Data: bin" or text with no colon gives pnkStreams.
    const QString text = Details.trimmed().toLower();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return pnkStreams;
    const QString word = text.left(colon);
    if (word == QLatin1String("audio"))
        return pnkAudio;
    if (word == QLatin1String("video"))
        return pnkVideo;
    if (word == QLatin1String("subtitle"))
        return pnkSubtitle;
    return pnkStreams;
}

std::vector<TStreamLine> StreamLines(const TVideoFileInfo &Info)
{
    std::vector<TStreamLine> rows;
    // Only slots marked StreamExists give a row; the rows stay in slot order and skipped slots
    // leave no gap.
    for (const TSTreamInfoStr &s : Info.StreamsStr)
        if (s.StreamExists)
            rows.push_back(SplitStreamLine(s.Str1));
    return rows;
}

QString NarrowMediaInfoReport(const QString &Full)
{
    QStringList out;
    const QString five(5, QLatin1Char(' '));
    // Only the whole text is trimmed, and only the first run of five blanks in each line is
    // removed, wherever it stands. A label followed by 10 blanks keeps 5 of them.
    for (QString line : Lines(Full.trimmed())) {
        const qsizetype at = line.indexOf(five);
        if (at >= 0)
            line.remove(at, 5);
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

std::vector<TProbeNode> ProbeTree(const TFFProbe *Probe)
{
    std::vector<TProbeNode> roots;
    // A null prober gives no roots. Otherwise the FORMAT and STREAMS roots are always present,
    // even with no data under them.
    if (!Probe)
        return roots;
    TProbeNode format{QStringLiteral("FORMAT"), pnkFormat, false, {}};
    if (!Probe->Format.FormatInfo.isEmpty()) {
        format.Children.push_back(
            Branch(QStringLiteral("Info"), Probe->Format.FormatInfo, pnkFormat));
        const QString name = LastValue(Probe->Format.FormatInfo, QStringLiteral("format_name"));
        // The root title becomes "FORMAT - " plus the last format_name when there is one.
        if (!name.isEmpty())
            format.Text += QStringLiteral(" - ") + name;
    }
    if (!Probe->Format.FormatTags.isEmpty())
        format.Children.push_back(
            Branch(QStringLiteral("Tags"), Probe->Format.FormatTags, pnkFormat));
    roots.push_back(std::move(format));

    const auto &streams = Probe->Streams.Items;
    TProbeNode streamsRoot{QStringLiteral("STREAMS (") + QString::number(streams.size()) +
                               QLatin1Char(')'),
                           pnkStreams,
                           false,
                           {}};
    for (size_t i = 0; i < streams.size(); ++i) {
        const TFFStream &s = streams[i];
        const int kind = s.StreamType == ffstAudio      ? pnkAudio
                         : s.StreamType == ffstVideo    ? pnkVideo
                         : s.StreamType == ffstSubtitle ? pnkSubtitle
                                                        : pnkOther;
        TProbeNode node{QStringLiteral("Stream ") + QString::number(i + 1), kind, false, {}};
        if (!s.StreamInfo.isEmpty()) {
            node.Children.push_back(Branch(QStringLiteral("Info"), s.StreamInfo, kind));
            QString t = LastValue(s.StreamInfo, QStringLiteral("codec_type"));
            const QString codec = LastValue(s.StreamInfo, QStringLiteral("codec_name"));
            // The codec name is added only after a codec type, giving for example "Stream 1 -
            // audio - aac". A codec name without a codec type adds nothing to the title.
            if (!t.isEmpty() && !codec.isEmpty())
                t += QStringLiteral(" - ") + codec;
            if (!t.isEmpty())
                node.Text += QStringLiteral(" - ") + t;
        }
        if (!s.StreamDisposition.isEmpty())
            node.Children.push_back(
                Branch(QStringLiteral("Disposition"), s.StreamDisposition, kind, true));
        if (!s.StreamTags.isEmpty())
            node.Children.push_back(Branch(QStringLiteral("Tags"), s.StreamTags, kind));
        streamsRoot.Children.push_back(std::move(node));
    }
    roots.push_back(std::move(streamsRoot));

    const auto &chapters = Probe->Chapters.Items;
    if (!chapters.empty()) {
        // Unlike the streams root, the chapter count has no brackets, and this root is left out
        // when there are no chapters.
        TProbeNode root{
            QStringLiteral("CHAPTERS ") + QString::number(chapters.size()), pnkChapters, false, {}};
        for (size_t i = 0; i < chapters.size(); ++i) {
            TProbeNode node{
                QStringLiteral("Chapter ") + QString::number(i + 1), pnkChapters, false, {}};
            if (!chapters[i].ChapterInfo.isEmpty())
                node.Children.push_back(
                    Branch(QStringLiteral("Info"), chapters[i].ChapterInfo, pnkChapters));
            if (!chapters[i].ChapterTags.isEmpty())
                node.Children.push_back(
                    Branch(QStringLiteral("Tags"), chapters[i].ChapterTags, pnkChapters));
            root.Children.push_back(std::move(node));
        }
        roots.push_back(std::move(root));
    }
    return roots;
}

std::optional<TColor> ProbeKindColor(int Kind, bool Dark)
{
    struct Row {
        int Kind;
        TColor Light, Dark;
    };
    static constexpr Row Rows[] = {
        {pnkFormat, RGBToColor(255, 250, 205), RGBToColor(73, 67, 44)},
        {pnkAudio, RGBToColor(213, 234, 220), RGBToColor(45, 72, 52)},
        {pnkVideo, RGBToColor(255, 221, 221), RGBToColor(71, 46, 46)},
        {pnkChapters, RGBToColor(214, 224, 237), RGBToColor(44, 55, 73)},
        {pnkSubtitle, RGBToColor(235, 223, 236), RGBToColor(69, 43, 74)},
    };
    // pnkStreams and pnkOther have no row in the table, so they get no colour and the grid's
    // colours are kept.
    for (const Row &row : Rows)
        if (row.Kind == Kind)
            return Dark ? row.Dark : row.Light;
    return std::nullopt;
}

TGeneralInfoTexts GeneralInfoCaptions()
{
    const TFileInfoModuleStrings &s = AppStrings.FileInfo;
    // These values are assigned by position, so their order must follow the field order of
    // TGeneralInfoTexts.
    return {s.lblFileSize,
            s.lblDuration,
            s.lblOverallBitrate,
            s.lblFormat,
            s.lblEncodedApplication,
            s.lblNumberOfDataStreams,
            s.lblNumberOfAudioStreams};
}

TAudioStreamTexts AudioStreamCaptions()
{
    const TFileInfoModuleStrings &s = AppStrings.FileInfo;
    TAudioStreamTexts t;
    // The window's codec label and the report's codec line share one caption.
    t.Codec = t.CodecAlone = s.lblAudioCodec;
    t.Profile = s.lblAudioProfile;
    t.Bitrate = s.lblAudioBitrate;
    t.Channels = s.lblChannels;
    t.SamplingRate = s.lblSamplingRate;
    t.BitsPerSample = s.lblBitsPerSample;
    t.Frames = s.lblAudioFrames;
    t.VideoDelay = s.lblVideoDelay;
    t.Language = s.lblAudioLanguage;
    t.StreamSize = s.lblAudioStreamSize;
    t.EncodedLibrary = s.lblAudioEncodedLibrary;
    t.StreamIndex = s.lblAudioStreamIndex;
    return t;
}

QString FileInfoReportText(const TFileInfoReportInput &In)
{
    const TFileInfoModuleStrings &s = AppStrings.FileInfo;
    // This line of 71 dashes separates the report's blocks.
    const QString S(71, QLatin1Char('-'));
    const TVideoFileInfo &R = In.Record;
    QStringList l;
    l << FormatLangStr(s.Report_Info, AppTitleText());
    l << QStringLiteral("https://") + AppStrings.ProductHost + QStringLiteral("/products/kelvara/");
    l << QString() << s.Report_File + QLatin1Char(' ') + In.FilePath << QString() << S
      << s.Report_GeneralInfo << QString();
    // The size is taken from the record, not from the window's shown value, with the grouped byte
    // count first.
    l << In.Captions.FileSize + QLatin1Char(' ') + Groups(R.FileSize) + QStringLiteral(" bytes (") +
             FileSizeToStr(R.FileSize, QStringLiteral(" bytes")) + QLatin1Char(')');
    // The CRC line needs a size within FileInfoCrcLimit, a Crc callback and a value from it. It is
    // written as eight upper-case hex digits, so 0x1a2b gives "CRC32: $00001A2B".
    if (R.FileSize <= FileInfoCrcLimit && In.Crc)
        if (const auto crc = In.Crc(In.FilePath))
            l << QStringLiteral("CRC32: $") +
                     QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')).toUpper();
    const auto pair = [&](const QString &caption, const QString &value) {
        l << caption + QLatin1Char(' ') + value;
    };
    pair(In.Captions.Duration, In.Values.Duration);
    pair(In.Captions.OverallBitrate, In.Values.OverallBitrate);
    pair(In.Captions.Format, In.Values.Format);
    pair(In.Captions.EncodedApplication, In.Values.EncodedApplication);
    pair(In.Captions.NumberOfDataStreams, In.Values.NumberOfDataStreams);
    pair(In.Captions.NumberOfAudioStreams, In.Values.NumberOfAudioStreams);

    const TAudioStreamTexts &c = In.AudioCaptions;
    // The audio blocks are rebuilt from the record rather than taken from the window, one block
    // for each stream that has a record.
    for (int i = 1; i <= AudioStreamRecordCount(R); ++i) {
        const TAudioStreamTexts a = AudioStreamTexts(R, i);
        l << QString() << S << s.Report_AudioStream + QLatin1Char(' ') + QString::number(i);
        pair(c.CodecAlone, a.CodecAlone);
        pair(c.Profile, a.Profile);
        pair(c.Bitrate, a.Bitrate);
        pair(c.Channels, a.Channels);
        pair(c.SamplingRate, a.SamplingRate);
        pair(c.BitsPerSample, a.BitsPerSample);
        l << c.Frames + a.Frames; // no blank before the tilde
        pair(c.VideoDelay, a.VideoDelay);
        pair(c.Language, a.Language);
        pair(c.StreamSize, a.StreamSize);
        pair(c.EncodedLibrary, a.EncodedLibrary);
        pair(c.StreamIndex, a.StreamIndex);
    }
    if (!In.StreamRows.empty()) {
        l << QString() << S << s.Report_DataStreams + QStringLiteral("   (FFmpeg)");
        // Row numbers are right-aligned to width 2 after two blanks: row 1 gives "   1: " and row
        // 10 gives "  10: ".
        for (size_t r = 0; r < In.StreamRows.size(); ++r)
            l << QStringLiteral("  ") +
                     QStringLiteral("%1").arg(static_cast<qulonglong>(r + 1), 2, 10,
                                              QLatin1Char(' ')) +
                     QStringLiteral(": ") + In.StreamRows[r].Stream + QStringLiteral(" - ") +
                     In.StreamRows[r].Details;
    }
    if (!In.MediaInfoText.isEmpty())
        l << QString() << S << QStringLiteral("MediaInfo") << QString() << Lines(In.MediaInfoText);
    if (!In.ProbeText.isEmpty())
        l << QString() << S << QStringLiteral("FFprobe") << QString() << Lines(In.ProbeText);
    // The tools block is always written, even when ToolsText is empty.
    l << QString() << S << QStringLiteral("TOOLS INFO") << QString() << Lines(In.ToolsText);
    // Quoted texts were split by Lines, so after this join their own line ends also become CR LF,
    // and a final CR LF ends the report.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace kelvara
