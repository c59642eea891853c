#include "engine/settings/RunParams.h"

#include "engine/adding/AddFiles.h"
#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/settings/Profiles.h"
#include "engine/settings/SharedIni.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

namespace kelvara
{
namespace
{

enum class Kind : std::uint8_t { Prefix, Exact };

enum class Effect : std::uint8_t {
    FFmpeg,
    FFplay,
    MediaInfo,
    Tools,
    AutoConvert,
    AutoClose,
    Profile,
    OverwriteRename,
    OverwriteOverwrite,
    OverwriteSkip,
    Silent0,
    Silent1,
    Silent2,
    OutDir,
    OutFile,
};

struct Switch {
    const char *text; // upper case, compared with the upper-cased parameter
    Kind kind;
    Effect effect;
};

// The first matching row applies.
constexpr Switch Switches[] = {
    {"-FFMPEG=", Kind::Prefix, Effect::FFmpeg},
    {"-FFPLAY=", Kind::Prefix, Effect::FFplay},
    {"-MEDIAINFO=", Kind::Prefix, Effect::MediaInfo},
    {"-TOOLS=", Kind::Prefix, Effect::Tools},
    {"-AUTOCONVERT", Kind::Exact, Effect::AutoConvert},
    {"-AUTOCLOSE", Kind::Exact, Effect::AutoClose},
    {"-PROFILE=", Kind::Prefix, Effect::Profile},
    {"-OVERWRITE=0", Kind::Exact, Effect::OverwriteRename},
    {"-OVERWRITE=FALSE", Kind::Exact, Effect::OverwriteRename},
    {"-OVERWRITE=RENAME", Kind::Exact, Effect::OverwriteRename},
    {"-OVERWRITE=1", Kind::Exact, Effect::OverwriteOverwrite},
    {"-OVERWRITE=TRUE", Kind::Exact, Effect::OverwriteOverwrite},
    {"-OVERWRITE=OVERWRITE", Kind::Exact, Effect::OverwriteOverwrite},
    {"-OVERWRITE=2", Kind::Exact, Effect::OverwriteSkip},
    {"-OVERWRITE=SKIP", Kind::Exact, Effect::OverwriteSkip},
    {"-SILENT=0", Kind::Exact, Effect::Silent0},
    {"-SILENT=FALSE", Kind::Exact, Effect::Silent0},
    {"-SILENT", Kind::Exact, Effect::Silent1},
    {"-SILENT=1", Kind::Exact, Effect::Silent1},
    {"-SILENT=TRUE", Kind::Exact, Effect::Silent1},
    {"-SILENT=2", Kind::Exact, Effect::Silent2},
    {"-SILENT=NOERRORS", Kind::Exact, Effect::Silent2},
    {"-OUTDIR=", Kind::Prefix, Effect::OutDir},
    {"-OUTFILE=", Kind::Prefix, Effect::OutFile},
};

// Switches compare ASCII letters only, so no other letter can upper-case into a switch.
QString asciiUpper(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return result;
}

QString trimBlanks(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) <= u' ')
        ++first;
    while (last > first && s.at(last - 1) <= u' ')
        --last;
    return s.mid(first, last - first);
}

const Switch *findSwitch(const QString &upper)
{
    for (const Switch &sw : Switches) {
        const QLatin1String text(sw.text);
        if (sw.kind == Kind::Exact ? upper == text : upper.startsWith(text))
            return &sw;
    }
    return nullptr;
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString absolute(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString missingFile(const char *sw, const QString &value)
{
    return ConsoleLine(ConsoleText(AppStrings.Console.ToolNotFound, {QLatin1String(sw), value}));
}

// Why the encoder named by "-FFMPEG=" cannot be used; empty when it is a program that can be
// run.
QString unusableProgram(const QString &path)
{
    const TConsoleModuleStrings &c = AppStrings.Console;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return c.WhyNoSuchFile;
    if (fi.isDir())
        return c.WhyFolder;
    if (!fi.isFile())
        return c.WhyNotRegular;
    int error = 0;
    if (!platform::MayRun(path, &error))
        return ConsoleText(c.WhyCannotRun, {platform::ErrorText(error)});
    return {};
}

// Why a profile that holds no settings cannot be used: it cannot be read, or holds none.
QString unusableProfile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return ConsoleText(AppStrings.Console.WhyUnreadable, {f.errorString()});
    return AppStrings.Console.WhyNoSettings;
}

// One pair of double quotes around the whole value goes; any other quote is part of the name.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The "-PROFILE=" lookup: the value with ".ini" added, as given, else in the profiles folder
// when it has no folder part. Empty when nothing exists.
QString findProfile(const QString &value, const QString &profilesDir)
{
    QString name = value;
    if (asciiUpper(GetFileExtension(name, false)) != QLatin1String(".INI"))
        name += QLatin1String(".ini");
    if (!isFile(name) && !name.contains(PathDelim))
        name = IncludeTrailingPathDelimiter(profilesDir) + name;
    return isFile(name) ? absolute(name) : QString();
}

} // namespace

bool UnattendedStart(const TRunParams &Run)
{
    return Run.bAutoConvert && (Run.bAutoClose || Run.Silent >= 2);
}

QStringList ParseRunParams(const QStringList &Params, TAppParams &App, TRunParamsTarget *Target,
                           int *MissingInputs, bool *Refused)
{
    // The lines of an automatic run that someone watches, and those of an unattended one: the
    // same, but a request that cannot be honoured gives its refusal in place of its warning.
    QStringList missing, unattended;
    bool anyRefusal = false;
    const auto warn = [&](const QString &line) {
        missing << line;
        unattended << line;
    };
    const auto refuse = [&](const QString &refusal, const QString &warning) {
        if (!warning.isEmpty())
            missing << warning;
        unattended << ConsoleLine(refusal);
        anyRefusal = true;
    };
    const TConsoleModuleStrings &cs = AppStrings.Console;
    int missingInputs = 0;
    TRunParams &run = App.RunParams;

    // Files that follow one another are handed over together, before the next switch acts.
    struct TPendingInput {
        QString File, Why;
        bool Add = false;
    };
    QVector<TPendingInput> pending;
    QStringList inputFolders; // of the files added, where a bare -OUTFILE= name goes
    QStringList fallbacks;    // the profiles' values that were none of their lists'
    const auto flush = [&] {
        QStringList files;
        for (const TPendingInput &in : pending)
            if (in.Add)
                files << in.File;
        const QStringList added = Target && !files.isEmpty() ? Target->AddFiles(files) : QStringList();
        qsizetype next = 0;
        for (const TPendingInput &in : pending) {
            const QString why = in.Add ? added.value(next++) : in.Why;
            if (!why.isEmpty()) {
                warn(ConsoleLine(why));
                ++missingInputs;
            } else if (in.Add) {
                inputFolders << QFileInfo(in.File).absolutePath();
            }
        }
        pending.clear();
    };

    for (const QString &param : Params) {
        const QString p = trimBlanks(param);
        const Switch *sw = findSwitch(asciiUpper(p));
        // A name may end in a blank on this system: what exists is taken as it was given, and
        // only a switch loses the blanks around it.
        const bool exists = !param.isEmpty() && QFileInfo::exists(param);
        if (exists && param != p)
            sw = nullptr;

        if (!sw) {
            if (p.isEmpty() && !exists)
                continue;
            const QFileInfo fi(param);
            if (!exists)
                pending.append({param, AddResultText(TAddResult::Missing, param)});
            else if (fi.isDir())
                pending.append({param, AddResultText(TAddResult::Folder, param)});
            else if (!fi.isFile())
                pending.append({param, AddResultText(TAddResult::NotRegular, param)});
            else if (Target) {
                const QString file = absolute(param);
                if (asciiUpper(GetFileExtension(param, false)) == QLatin1String(".LST")) {
                    flush();
                    const QStringList lines = Target->LoadFileList(file);
                    for (const QString &line : lines)
                        warn(ConsoleLine(line));
                    missingInputs += int(lines.size());
                } else {
                    pending.append({file, QString(), true});
                }
            }
            continue;
        }
        flush();

        QString value;
        if (sw->kind == Kind::Prefix)
            value = unquoted(p.mid(qstrlen(sw->text)));

        switch (sw->effect) {
        case Effect::FFmpeg:
        case Effect::FFplay:
        case Effect::MediaInfo: {
            QString &tool = sw->effect == Effect::FFmpeg   ? App.ffmpeg
                            : sw->effect == Effect::FFplay ? App.ffplay
                                                           : App.MediaInfoDll;
            const QString warning = isFile(value) ? QString() : missingFile(sw->text, value);
            if (isFile(value))
                tool = absolute(value);
            const QString why = sw->effect == Effect::FFmpeg ? unusableProgram(value) : QString();
            if (!why.isEmpty())
                refuse(ConsoleText(cs.ToolRefused, {QLatin1String(sw->text), value, why}), warning);
            else if (!warning.isEmpty())
                warn(warning);
            break;
        }
        case Effect::Tools: {
            const QString folder = ExcludeTrailingDotAndDelimiter(value);
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                warn(ConsoleLine(ConsoleText(AppStrings.Console.ToolsFolderNotFound, {value})));
                break;
            }
            App.ToolsDir = absolute(folder);
            const QString base = IncludeTrailingPathDelimiter(App.ToolsDir);
            const struct {
                const char *sub;
                QString &tool;
            } tools[] = {{ToolsSubPathFFmpeg, App.ffmpeg},
                         {ToolsSubPathFFplay, App.ffplay},
                         {ToolsSubPathMediaInfo, App.MediaInfoDll}};
            for (const auto &t : tools)
                if (isFile(base + QLatin1String(t.sub)))
                    t.tool = base + QLatin1String(t.sub);
            break;
        }
        case Effect::AutoConvert:
            run.bAutoConvert = true;
            break;
        case Effect::AutoClose:
            run.bAutoClose = true;
            break;
        case Effect::Profile:
            if (asciiUpper(value) == QLatin1String("DEFAULT")) {
                if (Target)
                    Target->SetDefaultEncoderSettings();
            } else if (const QString file = findProfile(value, App.ProfilesDir); !file.isEmpty()) {
                const TSharedIniScope oneRead; // the profile is parsed once for both looks
                if (Target)
                    for (const TProfileFallback &f : Target->LoadProfile(file))
                        fallbacks << ConsoleLine(
                            ConsoleText(cs.ProfileValueUnknown, {value, f.Key, f.Read, f.Used}));
                // A file of the right name that sets nothing would leave the run on settings
                // nobody chose.
                if (!ProfileHoldsSettings(file))
                    refuse(ConsoleText(cs.ProfileRefused, {value, unusableProfile(file)}),
                           ConsoleLine(ConsoleText(cs.ProfileEmpty, {value})));
            } else {
                refuse(ConsoleText(cs.ProfileRefused,
                                   {value, value.trimmed().isEmpty() ? cs.WhyNoProfileName
                                                                     : cs.WhyNoProfile}),
                       ConsoleLine(ConsoleText(cs.ProfileNotFound, {value})));
            }
            break;
        case Effect::OverwriteRename:
        case Effect::OverwriteOverwrite:
        case Effect::OverwriteSkip:
            run.Overwrite = sw->effect == Effect::OverwriteRename      ? opRename
                            : sw->effect == Effect::OverwriteOverwrite ? opOverwrite
                                                                       : opSkip;
            run.bOverwriteParams = true;
            break;
        case Effect::Silent0:
            run.Silent = 0;
            break;
        case Effect::Silent1:
            run.Silent = 1;
            break;
        case Effect::Silent2:
            run.Silent = 2;
            break;
        case Effect::OutDir:
            run.OutDir = absolute(ExcludeTrailingDotAndDelimiter(value));
            break;
        case Effect::OutFile:
            // A bare name goes into -OUTDIR or beside its input when the batch names the
            // output, never into the current folder.
            run.OutFile = value.contains(u'/') ? absolute(value) : value;
            break;
        }
    }

    flush();

    // Nobody watches an unattended run's settings: a profile value that fell back is said.
    if (UnattendedStart(run))
        for (const QString &line : fallbacks)
            warn(line);

    // An -OUTFILE= that names a folder would be taken for a file and numbered beside it, and
    // the encoder would fail on it: the automatic run converts nothing, watched or not.
    bool outFileIsFolder = false;
    if (run.bAutoConvert && !run.OutFile.isEmpty()) {
        QStringList targets;
        if (run.OutFile.contains(u'/'))
            targets << run.OutFile;
        else
            for (const QString &folder :
                 run.OutDir.isEmpty() ? inputFolders : QStringList{run.OutDir})
                targets << IncludeTrailingPathDelimiter(folder) + run.OutFile;
        for (const QString &target : targets)
            if (QFileInfo(target).isDir()) {
                warn(ConsoleLine(ConsoleText(cs.OutFileIsFolder, {QDir::cleanPath(target)})));
                outFileIsFolder = true;
                break;
            }
    }

    // Unattended, a profile or encoder that was asked for and cannot be used stops the run:
    // converting with other settings or another encoder would pass for the run asked for.
    const bool refused = (anyRefusal && UnattendedStart(run)) || outFileIsFolder;
    if (Refused)
        *Refused = refused;
    // Only an automatic run needs telling: there nobody sees which settings and files were
    // used.
    if (MissingInputs)
        *MissingInputs = run.bAutoConvert ? missingInputs : 0;
    if (!run.bAutoConvert)
        return {};
    return refused ? unattended : missing;
}

TDecodedParams DecodeRunParams(const QList<QByteArray> &Raw)
{
    TDecodedParams r;
    for (const QByteArray &bytes : Raw) {
        const QString text = QFile::decodeName(bytes);
        if (QFile::encodeName(text) == bytes)
            r.Params << text;
        else
            r.BadNames << ConsoleLine(ConsoleText(AppStrings.Console.NameNotUtf8, {text}));
    }
    return r;
}

} // namespace kelvara
