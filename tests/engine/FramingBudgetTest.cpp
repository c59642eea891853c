// The verdict's budget: a walk of tiny units costs one window read per window, not a read per
// header, and a file of more units than the budget tells nothing (never "cut") instead of
// holding the run. The bytes are counted by the operating system (/proc/self/io).
#include <gtest/gtest.h>

#include "engine/adding/AddFiles.h"
#include "engine/framing/Framing.h"
#include "engine/framing/reading/Reader.h"
#include "engine/framing/TopLevelUnits.h"
#include "engine/batch/OutputCheck.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

using namespace kelvara;
using namespace kelvara::test;

namespace budgetcases
{

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The bytes this process has read through the system so far.
qint64 bytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace budgetcases

// Real files with many tiny units after their sound (MP4 "free" boxes, WAV "JUNK" chunks), and a
// live Matroska segment of Void elements: under the budget they are whole, over it they tell
// nothing; either way the file is read about once, never once per header.
TEST(FramingBudget, TinyUnitsAreReadByTheWindowAndTooManyTellNothing)
{
    using namespace budgetcases;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString m4a = dir.filePath("real.m4a"), wav = dir.filePath("real.wav");
    ASSERT_TRUE(makeMedia(m4a, 1.0, {"-c:a", "aac"}));
    ASSERT_TRUE(makeMedia(wav, 1.0, {"-c:a", "pcm_s16le"}));
    const QByteArray realM4a = readAll(m4a), realWav = readAll(wav);
    const TAppParams saved = AppParams;
    AppParams.FileAnalysis = faQuick;
    AppParams.AcceptAllMediaFiles = true;
    ASSERT_FALSE(realM4a.isEmpty());
    ASSERT_FALSE(realWav.isEmpty());

    const struct {
        const char *name;
        std::function<QByteArray(int units)> make;
    } containers[] = {
        {"mp4", [&](int units) { return realM4a + (bigEndian32(8) + "free").repeated(units); }},
        {"wav",
         [&](int units) {
             QByteArray b = realWav + QByteArray("JUNK\0\0\0\0", 8).repeated(units);
             b.replace(4, 4, littleEndian32(quint32(b.size() - 8)));
             return b;
         }},
        {"matroska",
         [](int units) {
             return QByteArray("\x1A\x45\xDF\xA3\x80"
                               "\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                               17) +
                    QByteArray("\xEC\x80", 2).repeated(units);
         }},
    };
    const struct {
        int units;
        bool overBudget;
    } sizes[] = {{20000, false}, {int(TFramingReader::UnitBudget) + 100000, true}};
    for (const auto &c : containers)
        for (const auto &s : sizes) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(s.units) + " units");
            const QString path = dir.filePath(QStringLiteral("crafted.%1").arg(c.name));
            const QByteArray bytes = c.make(s.units);
            writeFile(path, bytes);
            const qint64 before = bytesReadSoFar();
            const TFraming f = ReadFraming(path);
            const qint64 read = bytesReadSoFar() - before;
            EXPECT_EQ(f.Container, QString::fromLatin1(c.name));
            EXPECT_EQ(f.Verdict, s.overBudget ? TFramingVerdict::Unknown : TFramingVerdict::Whole);
            EXPECT_EQ(f.OverBudget, s.overBudget);
            ASSERT_GE(before, 0);
            EXPECT_LE(read, bytes.size() + TFramingReader::WindowBytes) << read;
            // What the program wrote is never taken as whole on a verdict that told nothing.
            if (s.overBudget) {
                EXPECT_TRUE(OutputNotWholeText(path, path, {}).contains(
                    "holds more units than can be walked to judge it"));
            }
            QFile::remove(path);
        }
}

namespace budgetcases
{
// The grid's rows as adding makes them.
class TAddedRows : public IFileRowTarget
{
  public:
    int RowCount() const override { return int(Rows.size()); }
    bool IsFileOnList(const QString &) const override { return false; }
    void AppendRows(const QVector<TFileRow> &rows) override { Rows += rows; }
    QVector<TFileRow> Rows;
};
} // namespace budgetcases

// The tag library is kept from files of more top-level units than any real one, and the row
// of such a file says so when it is added, alone or in a loop; a real file, and one of many
// units under that count, are its to read.
TEST(FramingBudget, TagsAreNotReadFromAFileOfTooManyTopLevelUnits)
{
    using namespace budgetcases;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString m4a = dir.filePath("real.m4a"), wav = dir.filePath("real.wav");
    ASSERT_TRUE(makeMedia(m4a, 1.0, {"-c:a", "aac"}));
    ASSERT_TRUE(makeMedia(wav, 1.0, {"-c:a", "pcm_s16le"}));
    const QByteArray realM4a = readAll(m4a), realWav = readAll(wav);
    const TAppParams saved = AppParams;
    AppParams.FileAnalysis = faQuick;
    AppParams.AcceptAllMediaFiles = true;
    const auto riff = [](QByteArray b) {
        b.replace(4, 4, littleEndian32(quint32(b.size() - 8)));
        return b;
    };
    const struct {
        const char *name;
        const char *ext;
        QByteArray bytes;
        bool tooMany;
    } cases[] = {
        {"a real m4a", "m4a", realM4a, false},
        {"a real wav", "wav", realWav, false},
        {"an m4a with many boxes", "m4a",
         realM4a + (bigEndian32(8) + "free").repeated(MaxTagUnits / 2), false},
        {"an m4a with too many boxes", "m4a",
         realM4a + (bigEndian32(8) + "free").repeated(MaxTagUnits + 10), true},
        {"a wav with too many chunks", "wav",
         riff(realWav + QByteArray("JUNK\0\0\0\0", 8).repeated(MaxTagUnits + 10)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("file.%1").arg(c.ext));
        writeFile(path, c.bytes);
        // The count reads each unit's header once, by the window: about the file, never more.
        const qint64 before = bytesReadSoFar();
        EXPECT_EQ(TooManyTopLevelUnits(path), c.tooMany);
        EXPECT_LE(bytesReadSoFar() - before, c.bytes.size() + TFramingReader::WindowBytes);
        const QString status = c.tooMany ? "Ready, without tags: too many units to read them"
                                         : "Ready";
        TAddFilesTools tools;
        tools.ReadTags = DefaultAddFilesTools().ReadTags;
        TAddedRows alone, inLoop;
        TFileAdder(alone, nullptr, tools).AddToList(path, true);
        TFileAdder(inLoop, nullptr, tools).AddInputs({path});
        for (const TAddedRows *rows : {&alone, &inLoop}) {
            ASSERT_EQ(rows->Rows.size(), 1);
            EXPECT_EQ(rows->Rows.front().Status, status);
        }
    }
    AppParams = saved;
}

namespace budgetcases
{
// Writes pieces at their places in a file of size bytes, zeros between them (a sparse file: a
// large crafted file costs no time to make).
bool writeSparse(const QString &path, qint64 size, const QList<QPair<qint64, QByteArray>> &pieces)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(size))
        return false;
    for (const auto &[at, bytes] : pieces)
        if (!f.seek(at) || f.write(bytes) != bytes.size())
            return false;
    return true;
}

QByteArray ebml8(const QByteArray &id, qint64 contentBytes)
{
    QByteArray size(8, '\0');
    qToBigEndian(quint64(contentBytes) | (quint64(1) << 56), size.data());
    return id + size;
}
} // namespace budgetcases

// Large units cost their bytes: a movie box of sixteen 16 MB track boxes, a file of sixty-four
// 16 MB movie boxes, Matroska track lists of 16 MB each or of millions of Void elements. The
// verdict takes well under 64 MB from each, its zero-tail judgement included, counted by the
// system, and tells nothing where it could not judge within that (never "cut").
TEST(FramingBudget, LargeUnitsCostTheirBytesAndTellNothingPastTheBudget)
{
    using namespace budgetcases;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 MB = 1024 * 1024;
    const QByteArray ftyp = bigEndian32(16) + "ftypisom" + bigEndian32(0);
    const QByteArray ebmlHead("\x1A\x45\xDF\xA3\x80", 5);
    const struct {
        const char *name;
        const char *ext;
        std::function<bool(const QString &)> make;
        bool overBudget;
    } cases[] = {
        {"a movie box of sixteen 16 MB track boxes", "mp4",
         [&](const QString &p) {
             QList<QPair<qint64, QByteArray>> pieces{
                 {0, ftyp}, {16, bigEndian32(quint32(8 + 16 * 16 * MB)) + "moov"}};
             for (int i = 0; i < 16; ++i)
                 pieces.append({24 + i * 16 * MB, bigEndian32(quint32(16 * MB)) + "trak"});
             return writeSparse(p, 24 + 16 * 16 * MB, pieces);
         },
         true},
        {"sixty-four 16 MB movie boxes", "mp4",
         [&](const QString &p) {
             QList<QPair<qint64, QByteArray>> pieces{{0, ftyp}};
             for (int i = 0; i < 64; ++i)
                 pieces.append({16 + i * 16 * MB, bigEndian32(quint32(16 * MB)) + "moov"});
             return writeSparse(p, 16 + 64 * 16 * MB, pieces);
         },
         // One movie box is read; the file up to its zeros, judged again on the same budget,
         // is more than it holds.
         true},
        {"sixteen 16 MB track lists", "mkv",
         [&](const QString &p) {
             const qint64 list = 16 * MB - 12;
             QList<QPair<qint64, QByteArray>> pieces{
                 {0, ebmlHead + ebml8("\x18\x53\x80\x67", 16 * (12 + list))}};
             for (int i = 0; i < 16; ++i)
                 pieces.append({17 + i * (12 + list),
                                ebml8("\x16\x54\xAE\x6B", list) + ebml8("\xEC", list - 9)});
             return writeSparse(p, 17 + 16 * (12 + list), pieces);
         },
         true},
        {"a track list of eight million Void elements", "mkv",
         [&](const QString &p) {
             const QByteArray voids = QByteArray("\xEC\x80", 2).repeated(8 * MB / 2 * 2);
             writeFile(p, ebmlHead + ebml8("\x18\x53\x80\x67", 12 + voids.size()) +
                              ebml8("\x16\x54\xAE\x6B", voids.size()) + voids);
             return true;
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("crafted.%1").arg(c.ext));
        ASSERT_TRUE(c.make(path));
        const qint64 before = bytesReadSoFar();
        const TFraming f = ReadFraming(path);
        const qint64 read = bytesReadSoFar() - before;
        ASSERT_GE(before, 0);
        EXPECT_LE(read, TFramingReader::ByteBudget) << read;
        EXPECT_EQ(f.OverBudget, c.overBudget);
        EXPECT_NE(f.Verdict, TFramingVerdict::Cut);
        QFile::remove(path);
    }
}

// The tag library is kept from a file with a tag larger than any real one (an ID3v2 picture, an
// M4A cover, a WAV's ID3 chunk, each of 65 MB), and its row says so when it is added; a file
// with a cover of a real size, and an AVI whose stream data (a list too) is larger than the
// bound, are the library's to read.
TEST(FramingBudget, TagsAreNotReadFromAFileWithATagTooLarge)
{
    using namespace budgetcases;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mp3 = dir.filePath("real.mp3"), m4a = dir.filePath("real.m4a"),
                  wav = dir.filePath("real.wav");
    ASSERT_TRUE(makeMedia(mp3, 1.0, {"-c:a", "libmp3lame"}));
    ASSERT_TRUE(makeMedia(m4a, 1.0, {"-c:a", "aac"}));
    ASSERT_TRUE(makeMedia(wav, 1.0, {"-c:a", "pcm_s16le"}));
    const QByteArray realMp3 = readAll(mp3), realM4a = readAll(m4a), realWav = readAll(wav);
    const TAppParams saved = AppParams;
    AppParams.FileAnalysis = faQuick;
    AppParams.AcceptAllMediaFiles = true;
    constexpr qint64 Large = MaxTagBytes + 1024 * 1024;
    const auto synchsafe = [](qint64 n) {
        QByteArray b(4, '\0');
        for (int i = 3; i >= 0; --i, n >>= 7)
            b[i] = char(n & 0x7F);
        return b;
    };
    const auto box = [](const char *type, const QByteArray &content, qint64 more = 0) {
        return bigEndian32(quint32(8 + content.size() + more)) + type + content;
    };
    // An ID3v2 tag of one picture frame of picture bytes, before the sound.
    const auto id3WithPicture = [&](const QString &p, qint64 picture) {
        const QByteArray frame = "APIC" + bigEndian32(quint32(picture)) + QByteArray(2, '\0');
        const QByteArray tag =
            "ID3" + QByteArray("\x03\x00\x00", 3) + synchsafe(frame.size() + picture) + frame;
        return writeSparse(p, tag.size() + picture + realMp3.size(),
                           {{0, tag}, {tag.size() + picture, realMp3}});
    };
    // The M4A's movie box (at its end, as the encoder writes it) with a cover of picture bytes.
    const auto m4aWithCover = [&](const QString &p, qint64 picture) {
        const qsizetype moov = realM4a.lastIndexOf("moov") - 4;
        const QByteArray data =
            bigEndian32(quint32(16 + picture)) + "data" + bigEndian32(13) + bigEndian32(0);
        const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0'));
        const QByteArray ilst = box("ilst", box("covr", data, picture), picture);
        const QByteArray meta = box("meta", QByteArray(4, '\0') + hdlr + ilst, picture);
        const QByteArray udta = box("udta", meta, picture);
        QByteArray head = realM4a + udta;
        head.replace(moov, 4, bigEndian32(quint32(realM4a.size() - moov + udta.size() + picture)));
        return writeSparse(p, head.size() + picture, {{0, head}});
    };
    const struct {
        const char *name;
        const char *ext;
        std::function<bool(const QString &)> make;
        bool tooLarge;
    } cases[] = {
        {"an mp3 with a 65 MB picture", "mp3",
         [&](const QString &p) { return id3WithPicture(p, Large); }, true},
        {"an mp3 with a 1 MB picture", "mp3",
         [&](const QString &p) { return id3WithPicture(p, 1024 * 1024); }, false},
        {"an m4a with a 65 MB cover", "m4a",
         [&](const QString &p) { return m4aWithCover(p, Large); }, true},
        {"an m4a with a 1 MB cover", "m4a",
         [&](const QString &p) { return m4aWithCover(p, 1024 * 1024); }, false},
        {"a wav with a 65 MB ID3 chunk", "wav",
         [&](const QString &p) {
             QByteArray head = realWav + "id3 " + littleEndian32(quint32(Large)) + "ID3" +
                               QByteArray("\x03\x00\x00", 3) + synchsafe(Large - 10);
             head.replace(4, 4, littleEndian32(quint32(realWav.size() + Large)));
             return writeSparse(p, realWav.size() + 8 + Large, {{0, head}});
         },
         true},
        {"an avi of 65 MB stream data", "avi",
         [&](const QString &p) {
             const QByteArray head = "RIFF" + littleEndian32(quint32(4 + 12 + Large)) + "AVI " +
                                     "LIST" + littleEndian32(quint32(4 + Large)) + "movi";
             return writeSparse(p, head.size() + Large, {{0, head}});
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("file.%1").arg(c.ext));
        ASSERT_TRUE(c.make(path));
        const qint64 before = bytesReadSoFar();
        EXPECT_EQ(TagReadGuard(path), c.tooLarge ? TTagGuard::TooLarge : TTagGuard::Readable);
        EXPECT_LT(bytesReadSoFar() - before, 1024 * 1024);
        TAddFilesTools tools;
        tools.ReadTags = DefaultAddFilesTools().ReadTags;
        TAddedRows rows;
        TFileAdder(rows, nullptr, tools).AddToList(path, true);
        ASSERT_EQ(rows.Rows.size(), 1);
        EXPECT_EQ(rows.Rows.front().Status,
                  c.tooLarge ? "Ready, without tags: a tag too large to read" : "Ready");
        QFile::remove(path);
    }
    AppParams = saved;
}
