/*
 * Decides whether the settings file may be replaced, builds the user-facing texts about it, and
 * keeps a byte-for-byte ".bad" copy of a file whose lines the reader could not use.
 * UnusedSettingsLinesText works on a document that has already been parsed, while
 * SettingsFileReadOnly and KeepBadSettingsCopy go to the file itself through the platform layer.
 */
#include "engine/settings/SettingsFile.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QSaveFile>

namespace kelvara
{

bool SettingsFileReadOnly(const QString &IniName)
{
    const auto facts = platform::ReadFileFacts(IniName);
    // When no facts come back, the file is not treated as read-only, so a save may go ahead.
    if (!facts)
        return false;
    // 0222 masks the write bits of owner, group and others: none set, or MayWrite refusing this
    // user, makes the file read-only.
    return (facts->mode & 0222) == 0 || !platform::MayWrite(IniName);
}

QString SettingsReadOnlyText(const QString &IniName)
{
    return ConsoleText(AppStrings.Main.SettingsReadOnly, {IniName});
}

QString BadSettingsCopyName(const QString &IniName)
{
    return IniName + QStringLiteral(".bad");
}

QString UnusedSettingsLinesText(const QString &IniName, const TIniDocument &Ini)
{
    const TIniUnusedLine &unused = Ini.FirstUnusedLine();
    const TMainModuleStrings &s = AppStrings.Main;
    QString why;
    switch (unused.Fault) {
    // Every line was used, so the caller gets an empty text and prints nothing.
    case TIniLineFault::None:
        return {};
    case TIniLineFault::OpenHeader:
        why = s.IniOpenHeader;
        break;
    case TIniLineFault::OutsideSection:
        why = s.IniOutsideSection;
        break;
    case TIniLineFault::NotText:
        why = s.IniNotText;
        break;
    }
    return ConsoleText(s.SettingsUnusedLines,
                       {IniName, QString::number(unused.Line), why, BadSettingsCopyName(IniName)});
}

bool KeepBadSettingsCopy(const QString &IniName, QString *Error)
{
    const auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    QFile source;
    int error = 0;
    if (!platform::OpenRegularFileForRead(source, IniName, &error))
        return fail(platform::ErrorText(error));
    const QByteArray bytes = source.readAll();
    // readAll gives back whatever it managed to read, so checking the error keeps a partial read
    // from becoming the copy.
    if (source.error() != QFileDevice::NoError)
        return fail(source.errorString());
    const QString copy = BadSettingsCopyName(IniName);
    // A FIFO or folder of that name is not ours to replace.
    if (!platform::IsMissingOrRegularFile(copy))
        return fail(platform::ErrorText(platform::NotRegularError()));
    // QSaveFile replaces the copy only on commit, so a failure at any step leaves an older ".bad"
    // copy as it was.
    QSaveFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.setPermissions(source.permissions()) || !out.commit()) {
        // The reason is taken before cancelWriting discards the temporary file.
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(why);
    }
    return true;
}

} // namespace kelvara
