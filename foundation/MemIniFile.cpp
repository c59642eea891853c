/*
 * Keeps an INI text in memory as sections of entries that can be read, changed and written back.
 * TIniDocument stores sections in a vector with a name-to-position hash, and entries in
 * per-section vectors that get their own hash only once a section reaches SmallSection entries; of
 * equal names the first is always found. SetText keeps the whole text and, for a section met for
 * the first time, records only the range of its lines, parsed on the first FindSection or when all
 * sections are needed. TQzpMemIniFile loads and decodes a file in its constructor, forwards typed
 * reads and writes with "MAIN" as the default section, and writes through QSaveFile in UpdateFile.
 */
#include "foundation/MemIniFile.h"

#include "foundation/Conversion.h"
#include "foundation/TextFile.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <zlib.h>

namespace kelvara
{

namespace
{

// Trims characters at or below the blank, as the INI syntax does.
QStringView trimView(QStringView s)
{
    // Anything at or below U+0020 is trimmed, control characters included, not only whitespace.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.sliced(b, e - b);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QString pad3Digits(int i)
{
    // 7 gives "007"; longer numbers such as 1234 are not cut.
    return QString::number(i).rightJustified(3, u'0');
}

QString stripBounds(QString s, const QString &prefix, const QString &suffix)
{
    // Each bound is removed only where it is present, independently of the other.
    if (!prefix.isEmpty() && s.startsWith(prefix))
        s.remove(0, prefix.size());
    if (!suffix.isEmpty() && s.endsWith(suffix))
        s.chop(suffix.size());
    return s;
}

bool inflateWhole(const QByteArray &in, QByteArray &out)
{
    out.clear();
    // Empty input fails at once, and out is cleared on every failure.
    if (in.isEmpty())
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    zs.avail_in = uInt(in.size());
    char buffer[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        // All input used, room still left in the buffer and no stream end: the compressed data was
        // cut short.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // input ended before the stream did
            break;
        }
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        out.clear();
    return rc == Z_STREAM_END;
}

// A section with fewer keys is searched key by key: a hash per small section costs more
// than it saves.
constexpr size_t SmallSection = 8;

// Of two equal names the first one is the one found.
void insertFirst(QHash<TIniName, qsizetype> &index, const TIniName &key, qsizetype position)
{
    // A later duplicate never replaces the position already held.
    if (!index.contains(key))
        index.insert(key, position);
}

} // namespace

bool operator==(const TIniName &a, const TIniName &b)
{
    // The left name's flag decides; names built by key() all carry the document's current flag.
    return a.Name.compare(b.Name, a.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

size_t qHash(const TIniName &name, size_t seed)
{
    if (name.CaseSensitive)
        return qHash(name.Name, seed);
    // Surrogates are left out, so names equal ignoring case always hash alike.
    size_t h = seed ^ 0x9e3779b9u;
    // Each non-surrogate UTF-16 unit is case folded and mixed in by xor and multiply.
    for (const QChar c : name.Name)
        if (!c.isSurrogate())
            h = (h ^ QChar::toCaseFolded(c.unicode())) * 0x100000001b3ull;
    // Spread the bits: the table uses the low ones.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// ---- TIniDocument ----

TIniName TIniDocument::key(const QString &name) const
{
    // Ties the name to the document's current case flag, so every stored key means something else
    // once that flag flips.
    return TIniName{name, FCaseSensitive};
}

void TIniDocument::Clear()
{
    // The case flag and FUnused are kept.
    FSections.clear();
    FSectionIndex.clear();
    FText.clear();
}

void TIniDocument::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    // The hash and equality of every stored key depend on the flag, so all indexes are rebuilt.
    reindex();
}

void TIniDocument::reindexSection(TSection &s) const
{
    s.Index.clear();
    // Below SmallSection entries the index stays empty, which is what sends findEntry to its
    // linear search; a large section without keyed entries also ends up there.
    if (s.Entries.size() < SmallSection)
        return;
    for (qsizetype i = 0; i < qsizetype(s.Entries.size()); ++i)
        if (s.Entries[size_t(i)].HasEquals)
            insertFirst(s.Index, key(s.Entries[size_t(i)].Name), i);
}

void TIniDocument::reindex()
{
    FSectionIndex.clear();
    for (qsizetype i = 0; i < qsizetype(FSections.size()); ++i) {
        // After a case change, two sections may share a name; the earlier position wins.
        insertFirst(FSectionIndex, key(FSections[size_t(i)].Name), i);
        reindexSection(FSections[size_t(i)]);
    }
}

const TIniDocument::TSection *TIniDocument::lookupSection(const QString &section) const
{
    // No pending lines are parsed here, so SectionExists stays cheap on a section that was never
    // read.
    const auto it = FSectionIndex.constFind(key(section));
    return it == FSectionIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

const TIniDocument::TSection *TIniDocument::FindSection(const QString &section) const
{
    const TSection *s = lookupSection(section);
    if (s)
        parsePending(*s);
    return s;
}

void TIniDocument::parsePending(const TSection &section) const
{
    if (section.PendingFrom == section.PendingTo)
        return;
    // The section arrives const; its position in FSections gives the mutable element that this
    // const method parses into.
    TSection &s = FSections[size_t(&section - FSections.data())];
    const QStringView all = QStringView(FText).sliced(s.PendingFrom, s.PendingTo - s.PendingFrom);
    // Cleared before parsing so the lines are added only once.
    s.PendingFrom = s.PendingTo = 0;
    const qsizetype n = all.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        // Lines split at either "\r" or "\n"; the empty piece between "\r" and "\n" is dropped by
        // addLine.
        addLine(s, trimView(all.sliced(start, end - start)));
        start = end + 1;
    }
}

void TIniDocument::parseAllPending() const
{
    for (const TSection &s : FSections)
        parsePending(s);
}

// A trimmed line of a section's body; blank and comment lines are no entries.
void TIniDocument::addLine(TSection &sec, QStringView s) const
{
    // A line without "=" is kept with HasEquals false and the whole line as Value: it is never
    // found by key, but Text writes it back. "a = b " gives Name "a" and Value "b"; "=x" gives a
    // keyed entry with an empty name.
    if (s.isEmpty() || s.front() == u';')
        return;
    const qsizetype eq = s.indexOf(u'=');
    if (eq < 0)
        addEntry(sec, TEntry{QString(), s.toString(), false});
    else
        addEntry(sec, TEntry{trimView(s.first(eq)).toString(),
                             trimView(s.sliced(eq + 1)).toString(), true});
}

TIniDocument::TSection *TIniDocument::findSection(const QString &section)
{
    // Going through FindSection parses any pending lines before the caller changes the entries.
    return const_cast<TSection *>(std::as_const(*this).FindSection(section));
}

TIniDocument::TSection &TIniDocument::addSection(const QString &section)
{
    if (TSection *s = findSection(section))
        return *s;
    // push_back may move every section, so callers hold positions, not references, across calls.
    FSectionIndex.insert(key(section), qsizetype(FSections.size()));
    FSections.push_back(TSection{section, {}, {}});
    return FSections.back();
}

const TIniDocument::TEntry *TIniDocument::findEntry(const TSection &s, const QString &ident) const
{
    // The linear search returns the first keyed match, the same entry insertFirst keeps in the
    // hash.
    if (s.Index.isEmpty()) {
        const TIniName name = key(ident);
        for (const TEntry &e : s.Entries)
            if (e.HasEquals && TIniName{e.Name, FCaseSensitive} == name)
                return &e;
        return nullptr;
    }
    const auto it = s.Index.constFind(key(ident));
    return it == s.Index.cend() ? nullptr : &s.Entries[size_t(*it)];
}

void TIniDocument::addEntry(TSection &s, TEntry entry) const
{
    s.Entries.push_back(std::move(entry));
    // At exactly SmallSection entries the whole section is indexed once; after that, each new
    // keyed entry is added first-wins.
    if (s.Entries.size() == SmallSection)
        reindexSection(s);
    else if (s.Entries.size() > SmallSection && s.Entries.back().HasEquals)
        insertFirst(s.Index, key(s.Entries.back().Name), qsizetype(s.Entries.size() - 1));
}

namespace
{
// A decoding failure (U+FFFD) or a control character other than the tab.
bool holdsNonText(QStringView s)
{
    // Tab is allowed; U+FFFD marks input that failed decoding.
    for (const QChar c : s)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F || c.unicode() == 0xFFFD)
            return true;
    return false;
}

// A header may follow a byte-order mark (two files joined), a control character or a blank:
// the line is still the header it shows, as cleaning would leave it, so the keys below it stay
// in it. Line ends are no part of a line.
bool leadsHeader(QChar c)
{
    // Line ends are excluded so that skipping never runs into the next line.
    return c != u'\r' && c != u'\n' &&
           (c.unicode() == 0xFEFF || c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace());
}

QStringView withoutLeadingNonText(QStringView s)
{
    while (!s.isEmpty() && leadsHeader(s.front()))
        s = s.sliced(1);
    return s;
}
} // namespace

void TIniDocument::DropUnusedText()
{
    // Removes the characters holdsNonText reports, then trims whitespace at both ends.
    const auto clean = [](QString &s) {
        s.removeIf([](QChar c) {
            return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F ||
                   c.unicode() == 0xFFFD;
        });
        s = s.trimmed();
    };
    // A line is written only when it reads back as the same line of the same section: what
    // cleaning turned into a section header, a comment, a blank or another key stays out.
    const auto readsBack = [](const TEntry &e) {
        const QString line = e.HasEquals ? e.Name + u'=' + e.Value : e.Value;
        const QStringView s = trimView(line);
        if (s.isEmpty() || s.front() == u';')
            return false;
        const qsizetype eq = s.indexOf(u'=');
        // A line starting with "[" that has no "=" or ends in "]" would be read back as a header,
        // so a bare Value "[x]" is dropped.
        if (s.front() == u'[' && (eq < 0 || s.back() == u']'))
            return false;
        if (!e.HasEquals)
            return eq < 0 && s == e.Value;
        return eq >= 0 && trimView(s.first(eq)) == e.Name && trimView(s.sliced(eq + 1)) == e.Value;
    };
    // Cleaning works on entries, so every pending range is parsed first.
    parseAllPending();
    // Holds the names of all sections before any rename. A cleaned name that equals any of them,
    // earlier or later, drops the renamed section and keeps the other.
    QSet<TIniName> names;
    for (const TSection &sec : FSections)
        names.insert(key(sec.Name));
    // A section whose cleaned name is another's would merge into it when read back.
    std::erase_if(FSections, [&](TSection &sec) {
        QString name = sec.Name;
        clean(name);
        // Unchanged names are never dropped: addSection has already merged names that are equal
        // under the current key.
        if (name == sec.Name)
            return false;
        if (names.contains(key(name)))
            return true;
        names.insert(key(name));
        sec.Name = name;
        return false;
    });
    for (TSection &sec : FSections)
        std::erase_if(sec.Entries, [&](TEntry &e) {
            clean(e.Name);
            clean(e.Value);
            return !readsBack(e);
        });
    // Erasing shifted positions and renaming changed keys, so both indexes are rebuilt.
    reindex();
    FUnused = {};
}

void TIniDocument::SetText(const QString &text)
{
    Clear();
    FUnused = {};
    // Pending sections hold ranges into FText, so the text must stay until they are parsed.
    FText = text;
    int lineNo = 0;
    // Only the first fault is kept, with its 1-based line number.
    const auto unused = [this, &lineNo](TIniLineFault fault) {
        if (FUnused.Line == 0)
            FUnused = {lineNo, fault};
    };
    // Line by line over views of the text: only section names become strings here.
    const QStringView all(FText);
    const qsizetype n = all.size();
    qsizetype headers = 0;
    // Counts lines whose first character after leading non-text is "["; open headers and repeats
    // are counted too, so the count is an upper bound.
    for (qsizetype i = 0; i < n; ++i) {
        if (i != 0 && all[i - 1] != u'\n' && all[i - 1] != u'\r')
            continue;
        qsizetype at = i;
        while (at < n && leadsHeader(all[at]))
            ++at;
        headers += at < n && all[at] == u'[';
    }
    FSections.reserve(size_t(headers)); // no regrowth: on a big file that is most of the memory
    FSectionIndex.reserve(headers);
    // An index, not a pointer: adding a section may move the others.
    qsizetype current = -1;
    // A section met for the first time keeps its lines pending; the lines of a repeated one
    // are added at once, after the earlier ones.
    bool pending = false;
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView raw = all.sliced(start, end - start);
        const QStringView s = trimView(raw);
        const qsizetype lineStart = start;
        start = end + 1;
        // "\r\n" ends one line, so line numbers count it once; a lone "\r" or "\n" ends a line as
        // well.
        if (end < n && all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n')
            ++start;
        ++lineNo;
        // Checked on the raw line, before trimming removes control characters at its edges.
        if (holdsNonText(raw))
            unused(TIniLineFault::NotText);
        if (s.isEmpty() || s.front() == u';')
            continue;
        // Leading byte-order marks, control characters and blanks are skipped before the header
        // test; "[ Main ]" names the section "Main".
        if (const QStringView h = withoutLeadingNonText(s);
            h.size() >= 2 && h.front() == u'[' && h.back() == u']') {
            const QString name = trimView(h.sliced(1, h.size() - 2)).toString();
            const qsizetype before = qsizetype(FSections.size());
            // Finding an already known section parses its pending lines first, so its lines from
            // here on follow the earlier ones.
            current = qsizetype(&addSection(name) - FSections.data());
            // The position equals the old size only when addSection appended a new section.
            pending = current == before;
            continue;
        }
        // "[Main" has no "]", so it is flagged and stored as a bare line.
        if (s.front() == u'[' && !s.contains(u'='))
            unused(TIniLineFault::OpenHeader); // read as a line of the section before it
        if (current < 0) {
            unused(TIniLineFault::OutsideSection);
            continue; // lines before the first section belong to none
        }
        TSection &sec = FSections[size_t(current)];
        if (!pending) {
            addLine(sec, s);
        } else {
            // The range starts at the first body line and grows to each later line's end; blank
            // and comment lines inside it are dropped only when parsed.
            if (sec.PendingFrom == sec.PendingTo)
                sec.PendingFrom = lineStart;
            // start can be n + 1 after a last line that has no line end.
            sec.PendingTo = qMin(start, n);
        }
    }
}

QString TIniDocument::Text() const
{
    // Comments and blank lines were never stored, so they do not come back; every line ends with
    // "\r\n".
    parseAllPending();
    QString out;
    for (const TSection &s : FSections) {
        out += u'[' + s.Name + QStringLiteral("]\r\n");
        for (const TEntry &e : s.Entries) {
            if (e.HasEquals)
                out += e.Name + u'=' + e.Value;
            else
                out += e.Value;
            out += u"\r\n";
        }
    }
    return out;
}

bool TIniDocument::SectionExists(const QString &section) const
{
    return lookupSection(section) != nullptr;
}

bool TIniDocument::ValueExists(const QString &section, const QString &ident) const
{
    const TSection *s = FindSection(section);
    return s && findEntry(*s, ident);
}

QString TIniDocument::ReadString(const QString &section, const QString &ident,
                                 const QString &defaultValue) const
{
    if (const TSection *s = FindSection(section))
        if (const TEntry *e = findEntry(*s, ident))
            return e->Value;
    return defaultValue;
}

void TIniDocument::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // Creates the section when it is missing and updates the first matching key; a new key goes to
    // the end of the section.
    TSection &s = addSection(section);
    if (const TEntry *e = findEntry(s, ident)) {
        // The section is the caller's mutable one, so the const here only reflects findEntry's
        // signature.
        const_cast<TEntry *>(e)->Value = value;
        return;
    }
    addEntry(s, TEntry{ident, value, true});
}

void TIniDocument::EraseSection(const QString &section)
{
    const auto it = FSectionIndex.constFind(key(section));
    if (it == FSectionIndex.cend())
        return;
    // Only section positions change; the entry indexes of the other sections stay valid.
    FSections.erase(FSections.begin() + *it);
    // Later sections moved up by one.
    FSectionIndex.clear();
    for (qsizetype i = 0; i < qsizetype(FSections.size()); ++i)
        insertFirst(FSectionIndex, key(FSections[size_t(i)].Name), i);
}

void TIniDocument::DeleteKey(const QString &section, const QString &ident)
{
    if (TSection *s = findSection(section)) {
        const TEntry *e = findEntry(*s, ident);
        if (!e)
            return;
        s->Entries.erase(s->Entries.begin() + (e - s->Entries.data()));
        reindexSection(*s); // a later duplicate becomes the one that is read
    }
}

QStringList TIniDocument::ReadSections() const
{
    // In order of first appearance; listing names needs no pending lines parsed.
    QStringList names;
    for (const TSection &s : FSections)
        names.append(s.Name);
    return names;
}

QStringList TIniDocument::ReadSection(const QString &section) const
{
    // Keyed names only, duplicates included, in file order.
    QStringList names;
    if (const TSection *s = FindSection(section))
        for (const TEntry &e : s->Entries)
            if (e.HasEquals)
                names.append(e.Name);
    return names;
}

// ---- TQzpMemIniFile ----

TQzpMemIniFile::TQzpMemIniFile(const QString &AFileName, TIniEncoding AEncoding)
    : FFileName(AFileName), FEncoding(AEncoding)
{
    QFile file;
    // A missing file or an empty name gives an empty document and no load failure.
    if (AFileName.isEmpty() || !QFile::exists(AFileName))
        return;
    // Only a regular file: a FIFO or device of that name must not block the program.
    int error = 0;
    if (!platform::OpenRegularFileForRead(file, AFileName, &error)) {
        FLoadFailed = true;
        // The platform error code becomes readable text in FLoadError.
        FLoadError = platform::ErrorText(error);
        return;
    }
    const QByteArray bytes = file.readAll();
    // A read that stops partway is a failure, and nothing is parsed.
    if (file.error() != QFileDevice::NoError) {
        FLoadFailed = true;
        FLoadError = file.errorString();
        return;
    }
    // A mark of another Unicode form still wins over the UTF-8 default.
    if (AEncoding == TIniEncoding::Utf8 && !bytes.startsWith("\xFF\xFE") &&
        !bytes.startsWith("\xFE\xFF"))
        FIni.SetText(DecodeUtf8(bytes));
    else
        FIni.SetText(DecodeText(bytes));
}

QString TQzpMemIniFile::CurrentSection() const
{
    // A blank or whitespace-only current section falls back to "MAIN".
    if (FCurrentSection.trimmed().isEmpty())
        return QStringLiteral("MAIN");
    return FCurrentSection;
}

void TQzpMemIniFile::SetCaseSensitive(bool value)
{
    if (value != FIni.CaseSensitive())
        FIni.SetCaseSensitive(value);
}

void TQzpMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    FIni.WriteString(Section, Ident, Value);
}

void TQzpMemIniFile::WriteString(const QString &Ident, const QString &Value)
{
    WriteString(CurrentSection(), Ident, Value);
}

QString TQzpMemIniFile::ReadString(const QString &Section, const QString &Ident,
                                   const QString &Default) const
{
    return FIni.ReadString(Section, Ident, Default);
}

QString TQzpMemIniFile::ReadString(const QString &Ident, const QString &Default) const
{
    return ReadString(CurrentSection(), Ident, Default);
}

void TQzpMemIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQzpMemIniFile::WriteBool(const QString &Ident, bool Value)
{
    WriteBool(CurrentSection(), Ident, Value);
}

bool TQzpMemIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Any nonzero number reads as true; text that StrToIntDef rejects gives Default as 1 or 0.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TQzpMemIniFile::ReadBool(const QString &Ident, bool Default) const
{
    return ReadBool(CurrentSection(), Ident, Default);
}

void TQzpMemIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TQzpMemIniFile::WriteInteger(const QString &Ident, int Value)
{
    WriteInteger(CurrentSection(), Ident, Value);
}

int TQzpMemIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    QString text = ReadString(Section, Ident, QString());
    // "0x1F" becomes "$1F" before StrToIntDef; a bare "0x" is passed on unchanged.
    if (text.size() > 2 && text.startsWith(u"0x", Qt::CaseInsensitive))
        text = u'$' + text.mid(2);
    return StrToIntDef(text, Default);
}

int TQzpMemIniFile::ReadInteger(const QString &Ident, int Default) const
{
    return ReadInteger(CurrentSection(), Ident, Default);
}

bool TQzpMemIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    return FIni.ValueExists(Section, Ident);
}

void TQzpMemIniFile::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings = FIni.ReadSection(Section);
}

void TQzpMemIniFile::ReadSectionKeyNames(const QString &Section, QStringList &Strings) const
{
    ReadSection(Section, Strings);
}

void TQzpMemIniFile::WriteBoundString(const QString &Section, const QString &Ident,
                                      const QString &Value)
{
    WriteString(Section, Ident, LeftStringBound + Value + RightStringBound);
}

void TQzpMemIniFile::WriteStrings(const QString &Section, const QStringList &Items,
                                  int MaxItemsCount, bool Compress)
{
    // Erased first so that lines or CBUF pieces of a longer earlier list do not remain.
    FIni.EraseSection(Section);
    if (!Compress) {
        for (int i = 1; i <= Items.size(); ++i) {
            WriteBoundString(Section, QStringLiteral("Line_") + pad3Digits(i), Items[i - 1]);
            // The check runs after writing, so a MaxItemsCount of 0 or less still writes Line_001.
            if (i >= MaxItemsCount)
                break;
        }
        return;
    }
    QString text;
    // Every item is followed by "\r\n"; the text is then encoded as UTF-8 and zlib-compressed at
    // the default level.
    for (const QString &item : Items)
        text += item + QStringLiteral("\r\n");
    const QByteArray raw = text.toUtf8();
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return; // only on exhausted memory; the section stays empty
    packed.truncate(qsizetype(size));
    // 130 bytes give 3 pieces of 64, 64 and 2 bytes; 128 bytes also give 3, the last one empty.
    // Each piece is written as upper-case hex under CBUF_001, CBUF_002 and so on.
    const qsizetype pieces = packed.size() / 64 + 1;
    for (qsizetype k = 0; k < pieces; ++k)
        WriteString(Section, QStringLiteral("CBUF_") + pad3Digits(int(k + 1)),
                    QString::fromLatin1(packed.mid(k * 64, 64).toHex().toUpper()));
}

bool TQzpMemIniFile::ReadStrings(const QString &Section, QStringList &Items,
                                 bool ItemsCompressed) const
{
    // A missing section returns true with Items left as they were.
    const TIniDocument::TSection *s = FIni.FindSection(Section);
    if (!s)
        return true;
    if (!ItemsCompressed) {
        QStringList values;
        // Every entry's value is taken, bare lines included, whatever its key.
        for (const TIniDocument::TEntry &e : s->Entries)
            values.append(stripBounds(e.Value, LeftStringBound, RightStringBound));
        Items = values;
        return true;
    }
    QString hex;
    // Pieces are joined in file order, not by their number.
    for (const TIniDocument::TEntry &e : s->Entries)
        if (e.HasEquals && e.Name.startsWith(u"CBUF_", Qt::CaseSensitive))
            hex += e.Value;
    Items.clear();
    if (hex.isEmpty())
        return true;
    QByteArray packed;
    packed.reserve(hex.size() / 2);
    // An odd final hex digit is ignored.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return true; // the list stays empty
        packed.append(char(hi * 16 + lo));
    }
    QByteArray raw;
    // Only a failed inflate returns false, and Items is empty then.
    if (!inflateWhole(packed, raw))
        return false;
    Items = SplitLines(DecodeText(raw));
    return true;
}

bool TQzpMemIniFile::UpdateFile(QString *error) const
{
    // The whole output is built before the file is touched.
    QByteArray bytes;
    // UTF-8 mode writes a byte-order mark; the other mode writes UTF-8 without one.
    if (FEncoding == TIniEncoding::Utf8)
        bytes = "\xEF\xBB\xBF";
    bytes += FIni.Text().toUtf8();
    // A FIFO or device of that name is not ours to replace by a file.
    if (!platform::IsMissingOrRegularFile(FFileName)) {
        if (error)
            *error = platform::ErrorText(platform::NotRegularError());
        return false;
    }
    QSaveFile file(FFileName);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failure
    // leaves the old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace kelvara
