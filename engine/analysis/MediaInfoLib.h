#pragma once
// Media analysis through the MediaInfo library (libmediainfo), loaded at run time.
#include "engine/Types.h"
#include "platform/FileSystem.h"

#include <QHash>
#include <QString>
#include <optional>

namespace kelvara
{

// MediaInfo's stream kinds.
enum TMediaInfoStreamKind : int {
    miGeneral = 0,
    miVideo = 1,
    miAudio = 2,
    miText = 3,
    miOther = 4,
    miImage = 5,
    miMenu = 6,
};

// What the analysis asks of one file opened by the library: its text report and single
// parameters as text (empty when unknown). The library stands behind it; tests give their own.
class IMediaInfoSource
{
  public:
    virtual ~IMediaInfoSource() = default;
    virtual QString Inform() = 0;
    virtual QString Get(int streamKind, int streamNumber, const QString &parameter) = 0;
};

// Fills info from an opened file's answers: the report, the stream counts, the container and
// the video and audio records. Texts overwrite; numbers only when the library's text is usable.
void FillFromMediaInfo(IMediaInfoSource &source, TVideoFileInfo &info);

// Opens fileName with the library at libPath and fills info (FillFromMediaInfo). Leaves info
// unchanged when the library or the file is missing, the file is empty, the library cannot be
// loaded or cannot open the file. libPath may also be a bare name for the loader's own search
// ("libmediainfo.so.0"). The library is loaded once and stays loaded.
void AnalyzeWithMediaInfo(const QString &fileName, const QString &libPath, TVideoFileInfo &info);

// The library's answers about one file, recorded while a record was filled from them, so that
// another record of the same unchanged file is filled without the library reading it again
// (the encoder's report comes first there), and so that the reading can be done on a worker.
struct TMediaInfoAnswers {
    QString FileName, LibPath;
    // The file while the library read it; none: nothing to reuse.
    std::optional<platform::FileFacts> Stamp;
    bool Opened = false; // false: the analysis left the record unchanged
    QString Report;
    QHash<QString, QString> Values; // by stream kind, stream number and parameter
};

// Loads the library at libPath on the calling thread, as the first analysis would; after a
// true answer RecordMediaInfoAnswers may run on any thread.
bool LoadMediaInfo(const QString &libPath);
// The answers AnalyzeWithMediaInfo(fileName, libPath, ...) would record, read with a handle of
// this call's own and without touching anything of the program's; the library must be loaded.
TMediaInfoAnswers RecordMediaInfoAnswers(const QString &fileName, const QString &libPath);

// Fills info from recorded answers as AnalyzeWithMediaInfo(fileName, libPath, info) would, and
// says true, when they serve: the same file, unchanged since it was read, and the same library.
// False leaves info unchanged.
bool FillFromMediaInfoAnswers(const TMediaInfoAnswers &answers, const QString &fileName,
                              const QString &libPath, TVideoFileInfo &info);

// Fills info from answers recorded for this analysis alone, as the reading that recorded them
// would have filled it: also when the file changed while it was read.
void FillFromRecordedAnswers(const TMediaInfoAnswers &answers, TVideoFileInfo &info);

// True once the library has been loaded (by an analysis).
bool MediaInfoLoaded();

// The library's own version answer ("MediaInfoLib - v23.04"), loading it as the first analysis
// would. Empty when it cannot be loaded, or when the library kept loaded is not the file libPath.
QString MediaInfoLibraryVersion(const QString &libPath);

} // namespace kelvara
