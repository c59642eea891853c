#include "engine/analysis/MediaInfoLib.h"

#include "engine/analysis/Analysis.h"
#include "foundation/Conversion.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"
#include "platform/SharedLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <string>

namespace kelvara
{

using namespace analysis_detail;

namespace
{

// "3.25 MiB (12%)": the size text with MB/KB/GB units and the share of the file.
void readStreamSize(IMediaInfoSource &src, int kind, int i, std::int64_t &size, QString &sizeStr,
                    std::uint8_t &percent)
{
    std::int64_t n = 0;
    // Sizes are 64-bit: a stream of 2 GiB or more keeps its true size.
    if (toInt64(src.Get(kind, i, QStringLiteral("StreamSize")), n))
        size = n;
    QString t = src.Get(kind, i, QStringLiteral("StreamSize/String"));
    for (const auto &[from, to] : {std::pair{"MiB", "MB"}, {"KiB", "KB"}, {"GiB", "GB"}}) {
        const qsizetype at = t.indexOf(QLatin1String(from), 0, Qt::CaseInsensitive);
        if (at >= 0)
            t.replace(at, 3, QLatin1String(to));
    }
    const qsizetype par = t.indexOf(QLatin1Char('('));
    if (par < 0) {
        sizeStr = t;
        return;
    }
    sizeStr = t.left(par).trimmed();
    QString p = t.mid(par + 1);
    const qsizetype pct = p.indexOf(QLatin1String("%)"));
    if (pct >= 0)
        p.remove(pct, 2);
    std::int32_t v = 0;
    if (toInt32(p, v))
        percent = clampTo<std::uint8_t>(v);
}

// A number of the library's: "." or "," as the decimal point, whatever the locale.
bool libNumber(const QString &s, double &out)
{
    return toNumber(s, out);
}

void fillVideo(IMediaInfoSource &src, int i, TVideoStreamInfo &v, double fileDurationMs)
{
    const auto get = [&](const char *p) { return src.Get(miVideo, i, QLatin1String(p)); };
    const QString f = get("Format");
    const QString ver = get("Format_Version");
    QString c = get("CodecID/Hint");
    if (c.isEmpty())
        c = get("CodecID");
    v.CodecID = c;
    v.Codec = ver.isEmpty() ? f : f + QStringLiteral(" - ") + ver;
    v.Profile = get("Format_Profile");

    std::int32_t n = 0;
    if (toInt32(get("BitRate"), n))
        v.Bitrate = n / 1000;
    if (v.Bitrate < 0)
        v.Bitrate = 0;
    if (toInt32(get("Width"), n))
        v.Width = clampTo<std::uint16_t>(n);
    if (toInt32(get("Height"), n))
        v.Height = clampTo<std::uint16_t>(n);

    double d = 0;
    if (libNumber(get("DisplayAspectRatio"), d))
        v.DAR = d;
    // The text shows the system's decimal separator, as the number is read with it.
    v.DARStr = get("DisplayAspectRatio/String");
    const QChar separator = DecimalSeparatorChar();
    for (const QChar c : {QChar(u'.'), QChar(u',')})
        if (const qsizetype at = v.DARStr.indexOf(c); at >= 0)
            v.DARStr[at] = separator;
    if (libNumber(get("FrameRate"), d))
        v.FPS = d;
    if (libNumber(get("Duration"), d))
        v.DurationMs = roundTo<std::int32_t>(d);

    if (toInt32(get("FrameCount"), n)) {
        if (n >= 0)
            v.Frames = std::uint32_t(n);
        else if (fileDurationMs > 0)
            v.Frames = roundTo<std::uint32_t>(fileDurationMs / 1000 * v.FPS);
    }

    if (v.Bitrate > 0 && v.Width != 0 && v.Height != 0 && v.FPS > 0)
        v.BitsPerPixel = v.Bitrate * 1000.0 / (double(v.Width) * v.Height * v.FPS);
    if (libNumber(get("Bits-(Pixel*Frame)"), d))
        v.BitsPerPixel = d;

    v.ScanType = get("ScanType/String");
    readStreamSize(src, miVideo, i, v.StreamSize, v.StreamSizeStr, v.StreamSizeInPercent);
    v.EncodedLibrary = get("Encoded_Application");
    if (v.EncodedLibrary.isEmpty())
        v.EncodedLibrary = get("Encoded_Library/String");
}

void fillAudio(IMediaInfoSource &src, int i, TAudioStreamInfo &a, TVideoFileInfo &info)
{
    const auto get = [&](const char *p) { return src.Get(miAudio, i, QLatin1String(p)); };
    const QString f = get("Format");
    const QString ver = get("Format_Version");
    QString h = get("CodecID/Hint");
    std::int32_t n = 0;
    if (h.isEmpty() || toInt32(h, n))
        h = get("CodecID/Info");
    a.CodecID = get("CodecID");
    if (h == f)
        h.clear();
    a.Codec = f;
    if (!ver.isEmpty())
        a.Codec += QStringLiteral(" - ") + ver;
    if (!h.isEmpty())
        a.Codec += QStringLiteral(" (") + h + QLatin1Char(')');

    a.DurationMs = 0;
    a.DataDurationMs = 0;
    // Matroska, WebM and TS streams give "1503.000000": any number counts, rounded.
    double dur = 0;
    if (libNumber(get("Duration"), dur)) {
        const std::int32_t d = roundTo<std::int32_t>(dur);
        if (!(info.Duration > 0)) {
            info.Duration = d;
            info.DurationStr = MsToTimeStr(d, true);
        }
        a.DurationMs = d;
    }

    a.Profile = get("Format_Profile");

    std::int64_t b = 0;
    const QString br = get("BitRate");
    if (!br.contains(QLatin1Char('/'))) {
        std::int32_t v = 0;
        if (toInt32(br, v))
            b = v;
    } else {
        std::int32_t x = 0, y = 0;
        const qsizetype slash = br.indexOf(QLatin1Char('/'));
        if (toInt32(br.left(slash), x) && toInt32(br.mid(slash + 1), y))
            b = (std::int64_t(x) + y) / 2;
    }
    if (b > 0)
        a.Bitrate = std::int32_t(b / 1000);
    if (a.Bitrate < 0)
        a.Bitrate = 0;

    a.BitrateMode = get("BitRate_Mode");
    if (a.BitrateMode.compare(QLatin1String("CBR"), Qt::CaseInsensitive) == 0 && a.Bitrate % 2 != 0)
        ++a.Bitrate; // 127 from 127 999 bit/s is the 128 kbit/s the file was made with

    if (toInt32(get("Channel(s)_Original"), n))
        a.Channels = clampTo<std::uint8_t>(n);
    if (a.Channels == 0 && toInt32(get("Channel(s)"), n))
        a.Channels = clampTo<std::uint8_t>(n);
    a.ChannelsStr = get("Channel(s)/String");

    if (toInt32(get("SamplingRate"), n))
        a.SamplingRate = n;
    if (toInt32(get("BitDepth"), n))
        a.BitsPerSample = clampTo<std::uint8_t>(n);
    std::int64_t count = 0;
    if (toInt64(get("SamplingCount"), count))
        a.Frames = clampTo<std::uint32_t>(count);
    if (toInt32(get("Video_Delay"), n))
        a.VideoDelay = n;
    a.Language = get("Language/String");

    readStreamSize(src, miAudio, i, a.StreamSize, a.StreamSizeStr, a.StreamSizeInPercent);
    // The stream's own bytes and rate, before the rounding above and the file's rate that may
    // stand in for it: an AVI's length counts the empty chunks a writer puts before audio that
    // starts late, its bytes do not.
    std::int64_t bytes = 0, bits = 0;
    if (toInt64(get("StreamSize"), bytes) && toInt64(br, bits) && bytes > 0 && bits > 0)
        a.DataDurationMs = roundTo<std::int32_t>(double(bytes) * 8000.0 / double(bits));
    a.EncodedLibrary = get("Encoded_Library");
    if (a.EncodedLibrary.isEmpty())
        a.EncodedLibrary = get("Encoded_Library/String");
    a.EncodedLibrary.remove(QChar(0x015E));
}

// --- The library, bound at run time ----------------------------------------------------------

extern "C" {
using FnNew = void *(*)();
using FnOpen = std::size_t (*)(void *, const wchar_t *);
using FnOption = const wchar_t *(*)(void *, const wchar_t *, const wchar_t *);
using FnInform = const wchar_t *(*)(void *, std::size_t);
using FnGet = const wchar_t *(*)(void *, int, std::size_t, const wchar_t *, int, int);
using FnHandle = void (*)(void *);
}

struct TMediaInfoApi {
    platform::LoadedLibrary Lib;
    FnNew New = nullptr;
    FnOpen Open = nullptr;
    FnOption Option = nullptr;
    FnInform Inform = nullptr;
    FnGet Get = nullptr;
    FnHandle Close = nullptr;
    FnHandle Delete = nullptr;
};

TMediaInfoApi g_api;

// Loaded at the first analysis and kept for the whole run; a failed load is tried again at
// the next analysis.
bool loadLibrary(const QString &libPath)
{
    if (g_api.Lib.IsLoaded())
        return true;
    TMediaInfoApi api;
    api.Lib = platform::LoadedLibrary::Load(libPath);
    if (!api.Lib.IsLoaded())
        return false;
    const platform::LoadedLibrary &lib = api.Lib;
    api.New = reinterpret_cast<FnNew>(lib.Symbol("MediaInfo_New"));
    api.Open = reinterpret_cast<FnOpen>(lib.Symbol("MediaInfo_Open"));
    api.Option = reinterpret_cast<FnOption>(lib.Symbol("MediaInfo_Option"));
    api.Inform = reinterpret_cast<FnInform>(lib.Symbol("MediaInfo_Inform"));
    api.Get = reinterpret_cast<FnGet>(lib.Symbol("MediaInfo_Get"));
    api.Close = reinterpret_cast<FnHandle>(lib.Symbol("MediaInfo_Close"));
    api.Delete = reinterpret_cast<FnHandle>(lib.Symbol("MediaInfo_Delete"));
    if (!api.New || !api.Open || !api.Option || !api.Inform || !api.Get || !api.Close ||
        !api.Delete) {
        api.Lib.Unload();
        return false;
    }
    g_api = api;
    return true;
}

// The library's texts stay valid only until its next call: each is copied at once.
QString fromLib(const wchar_t *p)
{
    return p ? QString::fromWCharArray(p) : QString();
}

class TLibSource : public IMediaInfoSource
{
  public:
    explicit TLibSource(void *handle) : FHandle(handle) {}
    QString Inform() override { return fromLib(g_api.Inform(FHandle, 0)); }
    QString Get(int kind, int number, const QString &parameter) override
    {
        const std::wstring p = parameter.toStdWString();
        return fromLib(g_api.Get(FHandle, kind, std::size_t(number), p.c_str(), 1, 0));
    }

  private:
    void *FHandle;
};

} // namespace

void FillFromMediaInfo(IMediaInfoSource &src, TVideoFileInfo &info)
{
    info.MediaInfoFull = src.Inform();

    std::int32_t counts[7] = {-1, -1, -1, -1, -1, -1, -1};
    std::int64_t all = info.NumberOfDataStreams;
    for (int k = miGeneral; k <= miMenu; ++k) {
        std::int32_t n = 0;
        if (toInt32(src.Get(k, 0, QStringLiteral("StreamCount")), n)) {
            counts[k] = n;
            all += n;
        }
    }
    if (counts[miVideo] >= 0)
        info.NumberOfVideoStreams = clampTo<std::uint8_t>(counts[miVideo]);
    if (counts[miAudio] >= 0)
        info.NumberOfAudioStreams = clampTo<std::uint8_t>(counts[miAudio]);
    if (all != 0)
        --all; // the general stream is no stream of the file's own
    info.NumberOfDataStreams = clampTo<std::uint16_t>(all);
    info.MenuExists = counts[miMenu] > 0;

    if (counts[miGeneral] > 0) {
        const auto get = [&](const char *p) { return src.Get(miGeneral, 0, QLatin1String(p)); };
        info.Format = get("Format");
        info.FormatInfo = get("Format/Info");
        std::int32_t n = 0;
        if (toInt32(get("OverallBitRate"), n))
            info.OverallBitrate = n / 1000;
        info.EncodedApplication = get("Encoded_Application");
        if (info.EncodedApplication.isEmpty())
            info.EncodedApplication = get("Encoded_Library");
        info.IsTruncated = !get("IsTruncated").isEmpty();
    }

    const int videos = std::min<int>(counts[miVideo], MaxVideoStreams);
    for (int i = 0; i < videos; ++i)
        fillVideo(src, i, info.VideoStreams[i], info.Duration);
    const int audios = std::min<int>(counts[miAudio], MaxAudioStreams);
    for (int i = 0; i < audios; ++i)
        fillAudio(src, i, info.AudioStreams[i], info);

    if (info.NumberOfAudioStreams == 1 && info.NumberOfDataStreams == 1 &&
        info.OverallBitrate >= info.AudioStreams[0].Bitrate)
        info.AudioStreams[0].Bitrate = info.OverallBitrate;
}

namespace
{

// A bare name is left to the loader's own search; a path must exist.
bool libraryNamed(const QString &libPath)
{
    return !libPath.isEmpty() &&
           (!libPath.contains(QLatin1Char('/')) || QFileInfo(libPath).isFile());
}

bool mediaToRead(const QString &fileName)
{
    const QFileInfo media(fileName);
    return media.isFile() && media.size() != 0;
}

QString answerKey(int kind, int number, const QString &parameter)
{
    return QString::number(kind) + QLatin1Char('/') + QString::number(number) + QLatin1Char('/') +
           parameter;
}

// Passes the library's answers on and keeps each.
class TRecordingSource : public IMediaInfoSource
{
  public:
    TRecordingSource(IMediaInfoSource &source, TMediaInfoAnswers &answers)
        : FSource(source), FAnswers(answers)
    {
    }
    QString Inform() override { return FAnswers.Report = FSource.Inform(); }
    QString Get(int kind, int number, const QString &parameter) override
    {
        QString value = FSource.Get(kind, number, parameter);
        FAnswers.Values.insert(answerKey(kind, number, parameter), value);
        return value;
    }

  private:
    IMediaInfoSource &FSource;
    TMediaInfoAnswers &FAnswers;
};

// The recorded answers; a question that was not asked when they were recorded is noted.
class TAnswersSource : public IMediaInfoSource
{
  public:
    explicit TAnswersSource(const TMediaInfoAnswers &answers) : FAnswers(answers) {}
    QString Inform() override { return FAnswers.Report; }
    QString Get(int kind, int number, const QString &parameter) override
    {
        const auto found = FAnswers.Values.constFind(answerKey(kind, number, parameter));
        if (found == FAnswers.Values.constEnd()) {
            Missed = true;
            return QString();
        }
        return *found;
    }
    bool Missed = false;

  private:
    const TMediaInfoAnswers &FAnswers;
};

// Opens the file with a handle of its own and fills info; false when the library could not
// open it. The library must be loaded. Off the window's thread the library's shared option is
// left alone: LoadMediaInfo set it before any worker ran.
bool analyzeOpened(const QString &fileName, TVideoFileInfo &info, TMediaInfoAnswers *answers,
                   bool setOption)
{
    void *handle = g_api.New();
    if (!handle)
        return false;
    const std::wstring path = fileName.toStdWString();
    if (g_api.Open(handle, path.c_str()) == 0) {
        g_api.Close(handle);
        g_api.Delete(handle);
        return false;
    }
    if (setOption)
        g_api.Option(nullptr, L"Complete", L"0");
    TLibSource src(handle);
    if (answers) {
        TRecordingSource recording(src, *answers);
        FillFromMediaInfo(recording, info);
    } else {
        FillFromMediaInfo(src, info);
    }
    g_api.Close(handle);
    g_api.Delete(handle);
    return true;
}

// What the library says of fileName, recorded; the library must be loaded.
void record(const QString &fileName, const QString &libPath, TVideoFileInfo &info,
            TMediaInfoAnswers &answers, bool setOption)
{
    answers = TMediaInfoAnswers();
    answers.FileName = fileName;
    answers.LibPath = libPath;
    const auto before = platform::ReadRegularFileFacts(fileName);
    answers.Opened = analyzeOpened(fileName, info, &answers, setOption);
    // A file that changed while it was read gives answers for no state of it.
    if (before && platform::SameFileState(platform::ReadRegularFileFacts(fileName), before))
        answers.Stamp = before;
}

} // namespace

void AnalyzeWithMediaInfo(const QString &fileName, const QString &libPath, TVideoFileInfo &info)
{
    if (!libraryNamed(libPath) || !mediaToRead(fileName) || !loadLibrary(libPath))
        return;
    analyzeOpened(fileName, info, nullptr, true);
}

bool LoadMediaInfo(const QString &libPath)
{
    if (!libraryNamed(libPath) || !loadLibrary(libPath))
        return false;
    g_api.Option(nullptr, L"Complete", L"0");
    return true;
}

TMediaInfoAnswers RecordMediaInfoAnswers(const QString &fileName, const QString &libPath)
{
    TMediaInfoAnswers answers;
    if (!g_api.Lib.IsLoaded() || !libraryNamed(libPath) || !mediaToRead(fileName))
        return answers;
    TVideoFileInfo scratch;
    record(fileName, libPath, scratch, answers, false);
    return answers;
}

bool FillFromMediaInfoAnswers(const TMediaInfoAnswers &answers, const QString &fileName,
                              const QString &libPath, TVideoFileInfo &info)
{
    if (!answers.Stamp || answers.FileName != fileName || answers.LibPath != libPath ||
        !libraryNamed(libPath) || !g_api.Lib.IsLoaded() ||
        !platform::SameFileState(platform::ReadRegularFileFacts(fileName), answers.Stamp))
        return false;
    if (!answers.Opened)
        return true; // the library could not open this file: the record stays as it is
    TVideoFileInfo filled = info;
    TAnswersSource src(answers);
    FillFromMediaInfo(src, filled);
    if (src.Missed)
        return false;
    info = std::move(filled);
    return true;
}

void FillFromRecordedAnswers(const TMediaInfoAnswers &answers, TVideoFileInfo &info)
{
    if (!answers.Opened)
        return;
    TAnswersSource src(answers);
    FillFromMediaInfo(src, info);
}

bool MediaInfoLoaded()
{
    return g_api.Lib.IsLoaded();
}

QString MediaInfoLibraryVersion(const QString &libPath)
{
    if (!QFileInfo(libPath).isFile() || !loadLibrary(libPath))
        return QString();
    // The library kept loaded may have come from another path: only its own file may answer
    // for the reported one.
    const auto loaded =
        platform::ReadFileFacts(platform::LibraryFileOf(reinterpret_cast<void *>(g_api.New)));
    const auto reported = platform::ReadFileFacts(libPath);
    if (!loaded || !reported || loaded->id != reported->id)
        return QString();
    return fromLib(g_api.Option(nullptr, L"Info_Version", L""));
}

} // namespace kelvara
