/*
 * Keeps parsed INI documents by absolute path while any TSharedIniScope lives. Scopes raise a
 * shared counter, and the last one to end clears the kept documents. ReadSharedIni returns a kept
 * document only when the file's facts and encoding still match; otherwise it parses again,
 * counting every parse.
 */
#include "engine/settings/SharedIni.h"

#include "platform/FileSystem.h"

#include <QFileInfo>
#include <QHash>

namespace kelvara
{

namespace
{

struct TKeptIni {
    platform::FileFacts Facts; // the file while it was read
    TIniEncoding Encoding;
    // Shared with every caller that got it, so removing the entry leaves their copies usable.
    std::shared_ptr<const TQzpMemIniFile> Document;
};

struct TShared {
    int Scopes = 0;
    // Never cleared, and counted inside or outside a scope, so tests can tell a reuse from a
    // parse.
    QHash<QString, int> Parses; // by absolute path
    QHash<QString, TKeptIni> Kept; // by absolute path
};

TShared &Shared()
{
    static TShared s;
    return s;
}

} // namespace

TSharedIniScope::TSharedIniScope()
{
    ++Shared().Scopes;
}

TSharedIniScope::~TSharedIniScope()
{
    if (--Shared().Scopes == 0)
        Shared().Kept.clear();
}

std::shared_ptr<const TQzpMemIniFile> ReadSharedIni(const QString &fileName,
                                                    TIniEncoding encoding)
{
    TShared &s = Shared();
    const QString key = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    // Taken before parsing, so a write made during the parse fails the second check below.
    const auto before = platform::ReadRegularFileFacts(fileName);
    if (s.Scopes > 0 && before) {
        const auto found = s.Kept.constFind(key);
        if (found != s.Kept.constEnd() && platform::SameFileState(found->Facts, before) &&
            found->Encoding == encoding)
            return found->Document;
    }
    // Reached whenever nothing was reused; a stale or failed read also removes any older entry for
    // this path.
    ++s.Parses[key];
    auto document = std::make_shared<const TQzpMemIniFile>(fileName, encoding);
    // Kept only when the file stayed as it was while it was read, and was read at all.
    if (s.Scopes > 0 && before && !document->LoadFailed() &&
        platform::SameFileState(platform::ReadRegularFileFacts(fileName), before))
        s.Kept.insert(key, TKeptIni{*before, encoding, document});
    else
        s.Kept.remove(key);
    return document;
}

int SharedIniParseCount(const QString &fileName)
{
    return Shared().Parses.value(QFileInfo(fileName).absoluteFilePath());
}

} // namespace kelvara
