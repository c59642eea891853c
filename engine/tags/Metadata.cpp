#include "engine/tags/Metadata.h"

#include "engine/AppStrings.h"
#include "engine/AppTitle.h"
#include "engine/framing/TopLevelUnits.h"

#include "engine/tools/ConRun.h"
#include "engine/RunAside.h"
#include "engine/MediaTables.h"
#include "engine/tags/MetadataMaps.h"
#include "engine/tags/MetadataPictures.h"
#include "engine/tags/MetadataTargets.h"
#include "engine/tags/TagFileStream.h"
#include "platform/StopSignals.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace kelvara
{

using namespace metadata_detail;

namespace
{

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && fi.isFile();
}

// An opened file; TagLib picks the format from the extension, then from the content.
TagLib::File *audioFileOf(const TagLib::FileRef &ref)
{
    if (ref.isNull() || !ref.file()->isValid())
        return nullptr;
    // TagLib takes any file named .mp3 as MPEG; tags are written only into real audio.
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file()))
        return mpeg->firstFrameOffset() < 0 ? nullptr : mpeg;
    return ref.file();
}

// A file of more top-level units than any real one, or with a tag larger than any real one, is
// not given to the tag library, which keeps an entry for each unit and each tag whole
// (engine/framing/TopLevelUnits.h): it has no tags to read.
// The file is opened for reading only: the tag library's own opening asks for writing first,
// and that alone copies a file an overlay shows from its lower layer into the upper one.
struct Opened {
    explicit Opened(const QString &path) : Opened(path, TTagFileStream::TStopped()) {}
    // Read through a stream that a stop ends.
    Opened(const QString &path, const TTagFileStream::TStopped &stopped)
        : crafted(TagReadGuard(path) != TTagGuard::Readable),
          stream(crafted ? nullptr : std::make_unique<TTagFileStream>(path, true, stopped)),
          ref(crafted ? TagLib::FileRef() : TagLib::FileRef(stream.get(), false))
    {
    }
    TagLib::File *file() const { return crafted ? nullptr : audioFileOf(ref); }
    bool crafted; // first: the others are made by it
    std::unique_ptr<TTagFileStream> stream;
    TagLib::FileRef ref;
};

// How one row's tag changes go: the first system error, and whether a stop was asked for.
struct TTagRun {
    int error = 0;
    TTagFileStream::TStopped stopped;
};

// A file opened for changing its tags: every read and write goes through a stream that keeps
// the first that failed, which the tag library itself would drop, and that a stop ends.
struct Writable {
    Writable(const QString &path, const TTagRun *run)
        : stream(path, false, run ? run->stopped : TTagFileStream::TStopped()), ref(&stream, false)
    {
    }
    TagLib::File *file() const { return audioFileOf(ref); }
    // Closes the file; saved is what the change's save returned, nullopt where there was
    // nothing to write. Into run's error (when given and still 0) goes the system's error number
    // of a step that failed.
    bool Finish(std::optional<bool> saved, TTagRun *run)
    {
        ref = TagLib::FileRef();
        const int failed = stream.Close();
        if (run && run->error == 0)
            run->error = failed != 0 ? failed : saved.value_or(true) ? 0 : EIO;
        return saved.value_or(false) && failed == 0;
    }
    TTagFileStream stream;
    TagLib::FileRef ref;
};

// Removes every tag and picture of the file.
bool stripAll(TagLib::File *f)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f))
        return mpeg->strip(TagLib::MPEG::File::AllTags);
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f))
        return mp4->strip();
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f)) {
        wav->strip();
        return true;
    }
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(f)) {
        flac->removePictures();
        if (auto *x = flac->xiphComment(false))
            x->removeAllFields();
        flac->strip(TagLib::FLAC::File::ID3v1 | TagLib::FLAC::File::ID3v2);
        return flac->save();
    }
    if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(f->tag())) {
        xiph->removeAllFields();
        xiph->removeAllPictures();
        return f->save();
    }
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(f)) {
        TagLib::ASF::Tag *tag = asf->tag();
        std::vector<TagLib::String> names;
        for (const auto &item : tag->attributeListMap())
            names.push_back(item.first);
        for (const auto &name : names)
            tag->removeItem(name);
        tag->setTitle({});
        tag->setArtist({});
        tag->setComment({});
        tag->setCopyright({});
        tag->setRating({});
        return asf->save();
    }
    if (auto *ape = dynamic_cast<TagLib::APE::File *>(f)) {
        ape->strip();
        return ape->save();
    }
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(f)) {
        aiff->tag()->removeFrames("APIC");
    }
    f->setProperties({});
    return f->save();
}

bool stripTarget(TagLib::File *f, Target t)
{
    using MPEG = TagLib::MPEG::File;
    switch (t) {
    case Target::MpegID3v2:
        return static_cast<MPEG *>(f)->strip(MPEG::ID3v2);
    case Target::MpegID3v1:
        return static_cast<MPEG *>(f)->strip(MPEG::ID3v1);
    case Target::MpegAPE:
        return static_cast<MPEG *>(f)->strip(MPEG::APE);
    case Target::WavID3v2:
        static_cast<TagLib::RIFF::WAV::File *>(f)->strip(TagLib::RIFF::WAV::File::ID3v2);
        return true;
    case Target::WavInfo:
        static_cast<TagLib::RIFF::WAV::File *>(f)->strip(TagLib::RIFF::WAV::File::Info);
        return true;
    case Target::None:
        return false;
    default:
        return stripAll(f); // the format has one tag kind
    }
}

} // namespace

QString TagEncoderName()
{
    return AppTitleText();
}

QString TagHomePage()
{
    // The home page follows the product host setting, like every other address of ours.
    return QStringLiteral("https://") + AppStrings.ProductHost;
}

void ClearTagRec(TTagRec &rec)
{
    rec = TTagRec{};
}

void ReadTags(const QString &fileName, TTagRec &rec)
{
    ClearTagRec(rec);
    if (!fileExists(fileName))
        return;
    const Opened o(fileName);
    if (TagLib::File *f = o.file()) {
        const TagLib::PropertyMap m = readProps(f);
        for (const auto &fk : Fields)
            rec.*fk.field = fieldValue(m, fk.key);
    }
}

void ReadCovers(const QString &fileName, TTagRec &rec)
{
    rec.CoverJpg.clear();
    rec.CoverPng.clear();
    if (!fileExists(fileName))
        return;
    const Opened o(fileName);
    if (TagLib::File *f = o.file()) {
        Pictures pics = readPictures(f);
        std::stable_partition(pics.begin(), pics.end(),
                              [](const Picture &p) { return p.type == 3; });
        for (const auto &p : pics) {
            if (p.mime == "image/jpeg" && rec.CoverJpg.isEmpty())
                rec.CoverJpg = p.data;
            else if (p.mime == "image/png" && rec.CoverPng.isEmpty())
                rec.CoverPng = p.data;
        }
    }
}

namespace
{

// The operations below with the error of a write that failed (see Writable::Finish); a file
// that holds no tag kind of that sort is no failure, only not written.
// A step of a run that was stopped does nothing.
bool stopped(TTagRun *run)
{
    if (!run || !run->stopped || !run->stopped())
        return false;
    if (run->error == 0)
        run->error = ECANCELED;
    return true;
}

// A source's tags and pictures as read, for writing into another file.
struct SourceTags {
    bool read = false;
    TagLib::PropertyMap props;
    Pictures pics;
};

void readSourceTags(const QString &srcFile, const TTagFileStream::TStopped &stop, SourceTags &out)
{
    if (!fileExists(srcFile))
        return;
    const Opened src = stop ? Opened(srcFile, stop) : Opened(srcFile);
    TagLib::File *f = src.file();
    if (!f)
        return;
    out.props = readProps(f);
    out.pics = readPictures(f);
    out.read = true;
}

bool writeSourceTags(const SourceTags &src, const QString &targetFile, TTagType kind, TTagRun *run)
{
    if (!src.read || stopped(run) || !fileExists(targetFile))
        return false;
    Writable dst(targetFile, run);
    TagLib::File *f = dst.file();
    const Target t = f ? resolve(f, kind) : Target::None;
    if (t == Target::None)
        return dst.Finish(std::nullopt, run);
    writeProps(f, t, src.props);
    writePictures(f, t, src.pics);
    return dst.Finish(saveTarget(f, t), run);
}

bool copyTags(const QString &srcFile, const QString &targetFile, TTagType kind, TTagRun *run)
{
    if (stopped(run) || !fileExists(targetFile))
        return false;
    SourceTags src;
    readSourceTags(srcFile, run ? run->stopped : TTagFileStream::TStopped(), src);
    return writeSourceTags(src, targetFile, kind, run);
}

// The input's tags read on a worker with the short-call limit: a user's file on a share that
// stops answering must not hold the batch, and a stop must not wait for it. The worker looks
// at nothing of the caller's (it may outlive the wait); past the limit or after a stop it
// gives up at its next block.
TAsideRead readSourceTagsAside(const QString &srcFile, SourceTags &out)
{
    struct Shared {
        std::atomic<bool> givenUp{false};
        SourceTags tags;
    };
    auto shared = std::make_shared<Shared>();
    const TAsideRead done = RunAside(
        [shared, srcFile] {
            readSourceTags(
                srcFile,
                [shared] { return shared->givenUp.load() || platform::StopSignalNumber() != 0; },
                shared->tags);
        },
        ShortRunLimitMs);
    if (done == TAsideRead::Read)
        out = std::move(shared->tags);
    else
        shared->givenUp = true;
    return done;
}

bool removeTags(const QString &fileName, TTagType kind, TTagRun *run)
{
    if (stopped(run) || !fileExists(fileName))
        return false;
    Writable o(fileName, run);
    TagLib::File *f = o.file();
    if (!f || (kind != ttAutomatic && resolve(f, kind) == Target::None))
        return o.Finish(std::nullopt, run);
    return o.Finish(kind == ttAutomatic ? stripAll(f) : stripTarget(f, resolve(f, kind)), run);
}

bool writeTags(const QString &fileName, const TTagRec &rec, TTagType kind, TTagRun *run)
{
    if (stopped(run) || !fileExists(fileName))
        return false;
    Writable o(fileName, run);
    TagLib::File *f = o.file();
    const Target t = f ? resolve(f, kind) : Target::None;
    if (t == Target::None)
        return o.Finish(std::nullopt, run);
    TagLib::PropertyMap m = readProps(f);
    for (const auto &fk : Fields) {
        const QString &value = rec.*fk.field;
        if (value == QLatin1String(TagCopyMarker))
            continue;
        if (value.isEmpty())
            m.erase(fk.key); // an empty field clears the tag
        else
            m[fk.key] = TagLib::StringList(ts(value));
    }
    writeProps(f, t, m);
    const Pictures covers = coversOf(rec);
    if (!covers.empty())
        writePictures(f, t, covers);
    return o.Finish(saveTarget(f, t), run);
}

bool addTag(const QString &SrcFile, const QString &Mp3File, std::int32_t RowIndex,
            const IFileRows &rows, const TTagPanel &panel, TTagRun *run)
{
    TTagRec rec;
    const bool valid = rows.IsValidRowIndex(RowIndex);
    const bool chapter = rows.IsChapterRow(RowIndex);

    rec.Artist = panel.Artist;
    rec.Album = panel.Album;
    rec.Title = panel.Title;
    const qsizetype at = rec.Title.indexOf(QLatin1String("<FILE_NAME>"));
    if (at >= 0)
        rec.Title.replace(at, 11, QFileInfo(SrcFile).completeBaseName());
    if (chapter && rec.Title.isEmpty())
        rec.Title = rows.Row(RowIndex).ChapterTitle;

    rec.Genre = panel.Genre;
    rec.Year = panel.Year;
    rec.Comment = panel.Comment;
    rec.TrackNo = panel.TrackNo;
    rec.TrackCount = panel.TrackCount;

    if (panel.AutoNumbering) {
        if (!valid) {
            rec.TrackNo.clear();
            rec.TrackCount.clear();
        } else if (chapter) {
            rec.TrackNo = QString::number(rows.Row(RowIndex).ChapterNo);
            rec.TrackCount.clear();
        } else {
            rec.TrackNo = QString::number(RowIndex + 1);
            rec.TrackCount = QString::number(rows.RowCount());
        }
    }

    if (panel.AddEncoderInfo) {
        rec.EncodedBy = AppTitleText() + " - " + TagHomePage();
        rec.EncoderSettings = EncodingParams.ParamsAudio;
    }

    if (QFileInfo(Mp3File.trimmed()).suffix().toUpper() != QLatin1String("MP3"))
        return writeTags(Mp3File, rec, ttAutomatic, run);
    switch (panel.MP3TagsToWrite) {
    case 1:
        return writeTags(Mp3File, rec, ttID3v2, run);
    case 2:
        return writeTags(Mp3File, rec, ttID3v1, run);
    default:
        return writeTags(Mp3File, rec, ttID3v1, run) && writeTags(Mp3File, rec, ttID3v2, run);
    }
}

} // namespace

bool CopyTags(const QString &srcFile, const QString &targetFile, TTagType kind)
{
    return copyTags(srcFile, targetFile, kind, nullptr);
}

bool RemoveTags(const QString &fileName, TTagType kind)
{
    return removeTags(fileName, kind, nullptr);
}

bool WriteTags(const QString &fileName, const TTagRec &rec, TTagType kind)
{
    return writeTags(fileName, rec, kind, nullptr);
}

bool AddTag(const QString &SrcFile, const QString &Mp3File, std::int32_t RowIndex,
            const IFileRows &rows, const TTagPanel &panel)
{
    return addTag(SrcFile, Mp3File, RowIndex, rows, panel, nullptr);
}

int ApplyOutputTags(const QString &inputFile, const QString &outputFile, std::int32_t RowIndex,
                    const IFileRows &rows, const TTagPanel &panel,
                    const std::function<bool()> &stop, bool *inputTagsLate)
{
    const bool mp3 = QFileInfo(outputFile.trimmed()).suffix().toUpper() == QLatin1String("MP3");
    TTagRun run;
    run.stopped = stop;
    if (inputTagsLate)
        *inputTagsLate = false;
    // The copied tags are read first, away from the caller's thread; the output is the
    // program's own and is changed here.
    const auto copy = [&](TTagType kind) {
        if (stopped(&run))
            return;
        SourceTags src;
        switch (readSourceTagsAside(inputFile, src)) {
        case TAsideRead::Read:
            writeSourceTags(src, outputFile, kind, &run);
            break;
        case TAsideRead::TimedOut:
            if (inputTagsLate)
                *inputTagsLate = true;
            break;
        default:
            if (run.error == 0)
                run.error = ECANCELED;
            break;
        }
    };
    switch (panel.TagSettings) {
    case 0:
        copy(ttAutomatic);
        break;
    case 1: {
        const int choice = mp3 ? panel.MP3TagsToWrite : 0;
        const TTagType kind = choice == 1 ? ttID3v2 : choice == 2 ? ttID3v1 : ttAutomatic;
        copy(kind);
        addTag(inputFile, outputFile, RowIndex, rows, panel, &run);
        if (choice == 1)
            removeTags(outputFile, ttID3v1, &run);
        else if (choice == 2)
            removeTags(outputFile, ttID3v2, &run);
        break;
    }
    case 2:
        removeTags(outputFile, ttAutomatic, &run);
        break;
    default:
        break;
    }
    return run.error;
}

void ClearTagPanel(TTagPanel &panel)
{
    for (QString *s : {&panel.Artist, &panel.Album, &panel.Title, &panel.Genre, &panel.Year,
                       &panel.Comment, &panel.TrackNo, &panel.TrackCount})
        s->clear();
}

void CopyTagPanel(const TTagPanel &panel)
{
    ClearTagRec(TagClipboard);
    TagClipboard.Artist = panel.Artist;
    TagClipboard.Album = panel.Album;
    TagClipboard.Title = panel.Title;
    TagClipboard.Genre = panel.Genre;
    TagClipboard.Year = panel.Year;
    TagClipboard.Comment = panel.Comment;
    TagClipboard.TrackNo = panel.TrackNo;
    TagClipboard.TrackCount = panel.TrackCount;
    TagClipboardFilled = true;
}

void PasteTagPanel(TTagPanel &panel)
{
    panel.Artist = TagClipboard.Artist;
    panel.Album = TagClipboard.Album;
    panel.Title = TagClipboard.Title;
    panel.Genre = TagClipboard.Genre;
    panel.Year = TagClipboard.Year;
    panel.Comment = TagClipboard.Comment;
    panel.TrackNo = TagClipboard.TrackNo;
    panel.TrackCount = TagClipboard.TrackCount;
}

} // namespace kelvara
