#include "engine/Batch.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace kelvara
{

// --- The batch script ------------------------------------------------------------------------

namespace
{

bool IsShellPlain(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"_./:=,+-").contains(c);
}

} // namespace

QString ShellSingleQuote(const QString &text)
{
    QString r = text;
    r.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + r + u'\'';
}

QString ShellQuote(const QString &arg)
{
    if (!arg.isEmpty() && std::all_of(arg.begin(), arg.end(), IsShellPlain))
        return arg;
    return ShellSingleQuote(arg);
}

void TBatchScript::Begin()
{
    FLines << QStringLiteral("#!/bin/sh") << QStringLiteral("# UTF-8 encoding") << QString();
}

void TBatchScript::AddEncoder(const QString &ffmpegPath)
{
    FLines << QStringLiteral("ffmpeg=") + ShellSingleQuote(ffmpegPath);
}

void TBatchScript::AddFileHeader(int k)
{
    FLines << QStringLiteral("# //////// file ") + QString::number(k) + u' ' + QString(93, u'/');
}

void TBatchScript::AddCommand(const QStringList &args)
{
    QString line = QStringLiteral("\"$ffmpeg\"");
    for (const QString &a : args)
        line += u' ' + ShellQuote(a);
    FLines << line;
}

void TBatchScript::End()
{
    FLines << QString() << QStringLiteral("printf 'Press Enter to continue...'; read -r _");
}

QByteArray TBatchScript::Bytes() const
{
    QByteArray b;
    for (const QString &line : FLines)
        b += line.toUtf8() + '\n';
    return b;
}

bool TBatchScript::Save(const QString &fileName) const
{
    if (fileName.isEmpty())
        return false;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Bytes();
    if (f.write(bytes) != bytes.size())
        return false;
    // A script is run by the user: rwxr-xr-x, whatever the umask says.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                     QFileDevice::ExeOther);
    return f.commit();
}

} // namespace kelvara
