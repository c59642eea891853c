/*
 * Builds the media that the early-end tests convert. A static table holds the cases; each case is
 * an ffmpeg command over lavfi sources, plus how it is written and an edit to apply. Each case
 * expands into inputs that are whole, cut at a share of their bytes, or zeroed from a share on.
 * makeCutMedia encodes a case's whole file once into the folder, reads it back, applies the edit
 * to the bytes, then cuts or zeroes them and writes the input. checkEndedEarlyText judges the
 * message a failing conversion prints.
 */
#include "tests/support/CutMedia.h"

#include "tests/support/Files.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace kelvara::test
{

namespace
{

// Splits on single spaces, so no argument built this way may contain a space; the filter graph in
// quietStart is written without any.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ');
}

// 4 s of a small picture and sound.
QStringList picture(const char *codecs, const char *seconds = "4")
{
    // Two lavfi inputs, a 160x120 test picture at 25 frames a second and a sine tone, both lasting
    // seconds so picture and sound end together; the codec words follow as output options.
    return QStringList{
               "-f", "lavfi", "-i", QStringLiteral("testsrc=s=160x120:r=25:d=%1").arg(seconds),
               "-f", "lavfi", "-i", QStringLiteral("sine=d=%1").arg(seconds)} +
           words(codecs);
}

QStringList sound(const char *codecs, const char *seconds = "4")
{
    return QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=d=%1").arg(seconds)} +
           words(codecs);
}

// 6 s of picture and 3 s of sound that starts after a 3 s wait.
QStringList lateAudio(const char *codecs)
{
    // -itsoffset applies to the input after it, so only the sine's timestamps start at 3 s while
    // the picture starts at 0.
    return words("-f lavfi -i testsrc=s=160x120:r=25:d=6 -itsoffset 3 -f lavfi -i sine=d=3") +
           words(codecs);
}

// 3 s of picture and 6 s of sound.
QStringList audioOutlasts(const char *codecs)
{
    // The picture stops at 3 s while the sine runs on to 6 s, so the audio stream is the longer
    // one.
    return words("-f lavfi -i testsrc=s=160x120:r=25:d=3 -f lavfi -i sine=d=6") + words(codecs);
}

// 12 s of silence, then 3 s of noise: a length guessed from the first frames is wrong.
QStringList quietStart(const char *codecs)
{
    // A fixed seed: noise of its own each run could put a cut on a frame's end by chance.
    return words("-f lavfi -i anullsrc=r=44100:cl=stereo -f lavfi -i anoisesrc=d=3:seed=1 "
                 "-filter_complex [0]atrim=0:12[a];[a][1]concat=n=2:v=0:a=1") +
           words(codecs);
}

// A 4 s track and a 2 s one marked as the default.
QStringList twoTracks()
{
    // Three inputs mapped in order give one picture and two sound streams; the dispositions clear
    // the default flag on the 4 s sound and set it on the 2 s 880 Hz one.
    return words("-f lavfi -i testsrc=s=160x120:r=25:d=4 -f lavfi -i sine=d=4 -f lavfi -i "
                 "sine=f=880:d=2 -map 0 -map 1 -map 2 -c:v mpeg4 -c:a aac "
                 "-disposition:a:0 0 -disposition:a:1 default");
}

// 3 s of sound and a subtitle whose last cue ends at 8 s.
QStringList subtitled(const char *codecs)
{
    // Cue 2 ends at 8 s, well past the 3 s of sound, so the subtitle stream outlasts the audio.
    const QByteArray srt = "1\n00:00:01,000 --> 00:00:02,000\nhello\n\n"
                           "2\n00:00:07,000 --> 00:00:08,000\nthe last cue\n";
    // The subtitle goes in as a base64 data URI, so no file is written for it; -map 0 -map 1 keeps
    // both the sound and the subtitle.
    return words("-f lavfi -i sine=d=3 -f srt -i") +
           QStringList{"data:text/plain;base64," + QString::fromLatin1(srt.toBase64())} +
           words("-map 0 -map 1") + words(codecs);
}

// Doubles the length the header gives: Matroska's segment Duration, MP4's movie header. False
// when the field is not found.
bool doubleLength(QByteArray &b, const QString &ext)
{
    // The Matroska field is the first match of its byte pattern anywhere in the file; the eight
    // bytes after it are read as a big-endian double and written back twice as large.
    if (ext == ".mkv") {
        const qsizetype at = b.indexOf(QByteArray("\x44\x89\x88", 3)); // an 8-byte float
        if (at < 0)
            return false;
        const double v = qFromBigEndian<double>(b.constData() + at + 3);
        qToBigEndian(v * 2, b.data() + at + 3);
        // And the tracks' "DURATION" tags ("00:00:04.000000000"), below 10 s.
        for (qsizetype tag = b.indexOf("00:00:0"); tag >= 0; tag = b.indexOf("00:00:0", tag + 1))
            if (b.at(tag + 7) >= '0' && b.at(tag + 7) <= '4')
                b[tag + 7] = char('0' + (b.at(tag + 7) - '0') * 2);
        // Reached after the tag loop, which doubles the digit 0 to 4 after each "00:00:0" in
        // place, e.g. "00:00:04.000000000" becomes "00:00:08.000000000"; digits above 4 would need
        // two characters and are left as they are.
        return true;
    }
    // The first "mvhd" text is taken as the movie header's type; the byte after it is the version,
    // and only version 0, with four-byte times, is handled.
    if (ext == ".mp4") {
        const qsizetype at = b.indexOf("mvhd");
        if (at < 0 || b.at(at + 4) != 0) // version 0: 32-bit times
            return false;
        // In a version 0 movie header the duration follows version and flags, creation time,
        // modification time and timescale, four bytes each, hence 4 + 16 past the type.
        char *duration = b.data() + at + 4 + 16;
        // Only the movie header's count is doubled; the track headers keep the true length.
        qToBigEndian(qFromBigEndian<quint32>(duration) * 2, duration);
        return true;
    }
    // Any other extension has no field to edit, so the caller gives up on this input.
    return false;
}

// The RIFF size and the data chunk's size set to size.
bool sizesAs(QByteArray &b, quint32 size)
{
    // The first "data" text in the file is taken as the data chunk's tag; its size field is the
    // four bytes after it.
    const qsizetype data = b.indexOf("data");
    if (!b.startsWith("RIFF") || data < 0)
        return false;
    // The RIFF size sits at offset 4, little-endian as WAV stores it; both sizes get the same
    // value whatever the real length, e.g. 0x7FFFFFFF for the recorder edit.
    qToLittleEndian(size, b.data() + 4);
    qToLittleEndian(size, b.data() + data + 4);
    return true;
}

// The encoder's output as written to its standard output.
bool makeOnPipe(const QStringList &make, const QString &path)
{
    // Standard output goes straight into path, so the container is written as a stream with
    // nothing seeked back to and rewritten.
    QProcess p;
    p.setStandardOutputFile(path);
    // pipe:1 is ffmpeg's name for its standard output; the format must already be in make, as the
    // pipe lambda adds it, since there is no extension to guess from.
    p.start(ffmpegPath(),
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + make + QStringList{"pipe:1"});
    // Fails on a 120 s timeout, a crash or a nonzero exit.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Built once on first call as a function-local static, so the pointers TCutMediaInput keeps into
// it stay valid for the whole run. Each row gives name, input extension, encoder arguments,
// writing, edit, copy extension, seconds and cut shares, then optionally the track, what the whole
// file says and the copy's length.
const std::vector<TCutMediaCase> &cutMediaCases()
{
    using E = TMediaEdit;
    using W = TWriting;
    using S = TSaid;
    // Adds -f with the muxer name after the arguments, since a pipe has no file extension for
    // ffmpeg to choose the format from.
    const auto pipe = [](const char *format, QStringList make) {
        return make + QStringList{"-f", format};
    };
    // clang-format off
    static const std::vector<TCutMediaCase> cases = {
        {"mp4", ".mp4", picture("-c:v mpeg4 -c:a aac"), W::File, E::None, ".m4a", 4, {0.5, 0.95}},
        {"mp4 moov first", ".mp4", picture("-c:v mpeg4 -c:a aac -movflags +faststart"), W::File,
         E::None, ".m4a", 4, {0.5, 0.97}},
        {"mp4 fragmented", ".mp4", picture("-c:v mpeg4 -c:a aac -movflags frag_keyframe+empty_moov"),
         W::File, E::None, ".m4a", 4, {0.6}},
        {"mp4 fragmented on a pipe", ".mp4",
         pipe("mp4", picture("-c:v mpeg4 -c:a aac -movflags frag_keyframe+empty_moov")), W::Pipe,
         E::None, ".m4a", 4, {0.6}},
        {"m4a", ".m4a", sound("-c:a aac"), W::File, E::None, ".m4a", 4, {0.5}},
        {"mkv", ".mkv", sound("-c:a libvorbis"), W::File, E::None, ".ogg", 4, {0.5, 0.97}},
        {"mkv mp3 on a pipe", ".mkv", pipe("matroska", sound("-c:a libmp3lame")), W::Pipe, E::None,
         ".mp3", 4, {0.5}},
        {"mkv ac3 on a pipe", ".mkv", pipe("matroska", sound("-c:a ac3")), W::Pipe, E::None, ".ac3",
         4, {0.5}},
        {"mkv pcm on a pipe", ".mkv", pipe("matroska", sound("-c:a pcm_s16le")), W::Pipe, E::None,
         ".wav", 4, {0.5}},
        {"webm", ".webm", picture("-c:v libvpx -c:a libopus"), W::File, E::None, ".WAV", 4, {0.5}},
        {"wav", ".wav", sound("-c:a pcm_s16le"), W::File, E::None, ".wav", 4, {0.5, 0.999}},
        {"wav on a pipe", ".wav", pipe("wav", sound("-c:a pcm_s16le")), W::Pipe, E::None, ".wav", 4,
         {0.5}},
        {"wav of a recorder", ".wav", sound("-c:a pcm_s16le"), W::File, E::Recorder, ".wav", 4,
         {0.5}},
        {"wav of an editor", ".wav", sound("-c:a pcm_s16le"), W::File, E::Editor, ".wav", 4,
         {0.5}},
        {"avi", ".avi", picture("-c:v mpeg4 -c:a libmp3lame"), W::File, E::None, ".mp3", 4,
         {0.5, 0.97}},
        {"avi on a pipe", ".avi", pipe("avi", picture("-c:v mpeg4 -c:a libmp3lame")), W::Pipe,
         E::None, ".mp3", 4, {0.5}},
        {"flv", ".flv", picture("-c:v flv1 -c:a libmp3lame"), W::File, E::None, ".mp3", 4,
         {0.5, 0.97}},
        {"flv on a pipe", ".flv", pipe("flv", picture("-c:v flv1 -c:a libmp3lame")), W::Pipe,
         E::None, ".mp3", 4, {0.5}},
        {"ogg", ".ogg", sound("-c:a libvorbis"), W::File, E::None, ".ogg", 4, {0.5, 0.99}},
        {"opus", ".opus", sound("-c:a libopus"), W::File, E::None, ".WAV", 4, {0.5}},
        {"ogg flac", ".oga", sound("-c:a flac"), W::File, E::None, ".flac", 4, {0.5}},
        {"flac", ".flac", sound("-c:a flac"), W::File, E::None, ".flac", 4, {0.5, 0.99}},
        {"flac on a pipe", ".flac", pipe("flac", sound("-c:a flac")), W::Pipe, E::None, ".flac", 4,
         {0.5}},
        {"adts", ".aac", sound("-c:a aac"), W::File, E::None, ".m4a", 4, {0.5}},
        {"adts quiet start", ".aac", quietStart("-c:a aac"), W::File, E::None, ".m4a", 15, {0.9}},
        {"ts", ".ts", sound("-c:a mp2"), W::File, E::None, ".mp2", 4, {0.5}},
        {"mp3", ".mp3", sound("-c:a libmp3lame"), W::File, E::None, ".mp3", 4, {0.5, 0.985}},
        {"mp3 vbr without xing", ".mp3", sound("-c:a libmp3lame -q:a 4 -write_xing 0"), W::File,
         E::None, ".mp3", 4, {0.5}},
        {"mp3 vbr quiet start", ".mp3", quietStart("-c:a libmp3lame -q:a 4 -write_xing 0"),
         W::File, E::None, ".mp3", 15, {0.9}},
        // The copy keeps the track's place in time (its edit list waits 3 s).
        {"mp4 late audio", ".mp4", lateAudio("-c:v mpeg4 -c:a aac"), W::File, E::None, ".m4a", 3,
         {0.5}, 0, S::Nothing, 6},
        {"mkv late audio", ".mkv", lateAudio("-c:v mpeg4 -c:a libvorbis"), W::File, E::None, ".ogg",
         3, {0.5}},
        {"avi late audio", ".avi", lateAudio("-c:v mpeg4 -c:a libmp3lame"), W::File, E::None,
         ".mp3", 3, {0.5, 0.97}},
        {"avi audio outlasts", ".avi", audioOutlasts("-c:v mpeg4 -c:a libmp3lame"), W::File,
         E::None, ".mp3", 6, {0.97}},
        {"mp4 two tracks", ".mp4", twoTracks(), W::File, E::None, ".m4a", 2, {0.5}, 2},
        {"mkv subtitle longer", ".mkv", subtitled("-c:a libvorbis -c:s srt"), W::File, E::None,
         ".ogg", 3, {0.5}},
        // A header that lies about the length: Matroska's is exact, MP4's movie header is not
        // its tracks'.
        {"mkv doubled", ".mkv", sound("-c:a libvorbis"), W::File, E::DoubleLength, ".ogg", 4, {},
         0, S::Declared},
        {"mp4 doubled", ".mp4", picture("-c:v mpeg4 -c:a aac"), W::File, E::DoubleLength, ".m4a",
         4, {}},
        {"wav with bytes after its end", ".wav", sound("-c:a pcm_s16le"), W::File, E::Appended,
         ".wav", 4, {}},
        {"avi with bytes after its end", ".avi", picture("-c:v mpeg4 -c:a libmp3lame"), W::File,
         E::Appended, ".mp3", 4, {}},
    };
    // clang-format on
    return cases;
}

std::vector<TCutMediaInput> cutMediaInputs()
{
    std::vector<TCutMediaInput> inputs;
    // Each case yields its whole file (Keep 1, under the case's own name) and one input per share
    // in Cuts, e.g. share 0.5 of "mp4" is named "mp4 cut at 50".
    for (const TCutMediaCase &c : cutMediaCases()) {
        inputs.push_back({&c, 1.0, c.Name});
        for (double keep : c.Cuts)
            inputs.push_back({&c, keep, c.Name + QStringLiteral(" cut at %1").arg(keep * 100)});
    }
    // The framing suite walks every case's zeros; these few go through the program.
    static const char *const zeroed[] = {"flac",           "mp3", "adts", "ts", "ogg",
                                         "mp4 moov first", "avi", "wav"};
    // Names are matched against the table, so a name with no row adds nothing; each match adds an
    // input that keeps its size but is zeroed from half its bytes on.
    for (const char *name : zeroed)
        for (const TCutMediaCase &c : cutMediaCases())
            if (c.Name == QLatin1String(name))
                inputs.push_back({&c, 0.5, c.Name + QStringLiteral(" zeros from 50"), true});
    return inputs;
}

QString makeCutMedia(const QString &dir, const TCutMediaInput &in)
{
    const TCutMediaCase &c = *in.Case;
    // Named after the input, so every cut gets its own file, while the whole file's name is shared
    // by all inputs of a case.
    const QString input = dir + '/' + in.Name + c.Ext;
    const QString whole = dir + "/whole " + c.Name + c.Ext;
    // Encoded only when absent, so later inputs of the same case in the same folder reuse it; the
    // output path is appended here, or pipe:1 by makeOnPipe.
    if (!QFile::exists(whole)) {
        const bool made = c.Writing == TWriting::Pipe ? makeOnPipe(c.Make, whole)
                                                      : runFfmpeg(c.Make + QStringList{whole});
        if (!made)
            return {};
    }
    // An empty read counts as failure, so the edits below always work on real bytes.
    QByteArray bytes = readFile(whole);
    if (bytes.isEmpty())
        return {};
    // An edit that cannot find its field returns an empty path rather than writing an unedited
    // input.
    switch (c.Edit) {
    case TMediaEdit::None:
        break;
    case TMediaEdit::Recorder:
        if (!sizesAs(bytes, 0x7FFFFFFF))
            return {};
        break;
    case TMediaEdit::Editor:
        if (!sizesAs(bytes, 0x7FFFF000))
            return {};
        break;
    case TMediaEdit::DoubleLength:
        if (!doubleLength(bytes, c.Ext))
            return {};
        break;
    // Appends 3000 bytes taken from the high bits of i times a fixed constant, the same on every
    // run.
    case TMediaEdit::Appended:
        for (quint32 i = 0; i < 3000; ++i)
            bytes.append(char((i * 2654435761u) >> 13));
        break;
    }
    // An odd number of bytes: never at the end of a sample, a packet or a page by chance.
    if (in.Keep < 1.0 && in.Zeros)
        std::fill(bytes.begin() + qsizetype(bytes.size() * in.Keep), bytes.end(), '\0');
    else if (in.Keep < 1.0)
        bytes.truncate(qsizetype(bytes.size() * in.Keep) | 1);
    // Zeroing keeps the size: for a 10000-byte file at Keep 0.5, bytes 5000 onward become 0; a
    // plain cut truncates to 10000 * 0.5 | 1 = 5001 bytes. Whole inputs are written with only
    // their edit.
    writeFile(input, bytes);
    return input;
}

const char *outputName(TOutput output)
{
    // Any value besides Mp3 and Wav is named Copy.
    return output == TOutput::Mp3 ? "Mp3" : output == TOutput::Wav ? "Wav" : "Copy";
}

QString outputExt(const TCutMediaCase &c, TOutput output)
{
    // A copy keeps the case's own stream type, so its extension comes from the case, e.g. ".ogg"
    // for the "mkv" row.
    return output == TOutput::Mp3 ? ".mp3" : output == TOutput::Wav ? ".wav" : c.CopyExt;
}

// Returns the first rule the text breaks, or empty when all hold; the bare check comes first and
// applies whatever said is.
QString checkEndedEarlyText(const QString &text, TSaid said)
{
    // What shows the cut, then what was converted or how the encoder that gave up on it ended.
    static const QRegularExpression cut(QStringLiteral(
        "input ended early: [a-z][^,]*, (.*\\d+\\.\\d s|the encoder('s exit code| was ended))"));
    // Catches a number right after the prefix, with no wording before it.
    static const QRegularExpression bare(QStringLiteral("input ended early: \\d"));
    static const QRegularExpression declared(
        QStringLiteral("input ended early: .*declared (\\d+\\.\\d) s, converted (\\d+\\.\\d) s"));
    if (bare.match(text).hasMatch())
        return "a bare converted time";
    // For Cut, the text needs a lowercase phrase up to a comma, then either a time such as "2.5 s"
    // or the encoder's exit code or its being ended.
    if (said == TSaid::Cut)
        return cut.match(text).hasMatch() ? QString() : "no word of what shows the cut";
    // Any other said, Declared or Nothing, must carry the declared wording.
    const QRegularExpressionMatch m = declared.match(text);
    if (!m.hasMatch())
        return "no \"declared\" wording";
    // Both times are read to one decimal: "declared 8.0 s, converted 4.0 s" passes, while
    // "declared 4.0 s, converted 4.0 s" fails because the converted time reaches the declared one.
    if (m.captured(1).toDouble() <= m.captured(2).toDouble())
        return "converted the whole length";
    return {};
}

} // namespace kelvara::test
