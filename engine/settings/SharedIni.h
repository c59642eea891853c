#pragma once
// INI files parsed once for a piece of work: the readers of the start-up (first-run check,
// language, settings, tool paths, the secondary windows) or of one profile all take the same
// parsed document instead of reading the file again. A document is kept only while a
// TSharedIniScope is alive, and only while its file stays as it was when it was read (the
// same file, size and times): a file written meanwhile is read anew. Outside a scope every
// read parses the file, as a plain TQzpMemIniFile does.
#include "foundation/MemIniFile.h"

#include <QString>
#include <memory>

namespace kelvara
{

// Keeps the documents read while it lives (scopes may nest); the last one to end drops them.
class TSharedIniScope
{
  public:
    TSharedIniScope();
    ~TSharedIniScope();
    TSharedIniScope(const TSharedIniScope &) = delete;
    TSharedIniScope &operator=(const TSharedIniScope &) = delete;
};

// The parsed document of fileName, as TQzpMemIniFile(fileName, encoding) gives it (a missing
// file gives an empty one, a file that cannot be read LoadFailed). Only for reading: a writer
// opens its own copy, which replaces the file and so the kept document.
std::shared_ptr<const TQzpMemIniFile> ReadSharedIni(const QString &fileName,
                                                    TIniEncoding encoding = TIniEncoding::None);

// How many times ReadSharedIni has parsed fileName: for tests and the benchmark.
int SharedIniParseCount(const QString &fileName);

} // namespace kelvara
