#pragma once
// Kelvara's INI store: an in-memory INI document read whole at creation, with a current
// section, bounded values and string lists stored as numbered keys (plain or zlib-compressed
// as hexadecimal text). The file is written only by an explicit, atomic UpdateFile.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvara {

// A name as the indexes of a document compare it: ignoring case unless CaseSensitive. The
// hash folds case without making a new string.
struct TIniName {
    QString Name;
    bool CaseSensitive = false;
};
bool operator==(const TIniName &a, const TIniName &b);
size_t qHash(const TIniName &name, size_t seed = 0);

// A line of a text the document could not use, and why: a section header without its "]",
// a key line before the first section (both are dropped), or bytes that are not text (invalid
// UTF-8 or control characters, which would not be written back as they were).
enum class TIniLineFault { None, OpenHeader, OutsideSection, NotText };
struct TIniUnusedLine {
    int Line = 0; // 1-based; 0 when every line was used
    TIniLineFault Fault = TIniLineFault::None;
};

// How a document reads and writes its file. Utf8: read as UTF-8 (a mark skipped), written
// as UTF-8 with a mark (settings, profiles). None: read by its byte-order mark, else UTF-8
// when valid, else Windows-1252; written as UTF-8 without a mark.
enum class TIniEncoding { None, Utf8 };

// The document: ordered sections, each an ordered list of lines "name=value". Names are
// trimmed and compared ignoring case unless CaseSensitive is set; a value is what follows
// the first "=", trimmed; ";" comment lines and blank lines are skipped; LF, CR LF and a lone
// CR end a line. The first of duplicate keys wins; duplicate sections are merged. Sections
// and keys are found through hash indexes, so reading a file is linear in its size. A
// section's lines become entries when the section is first used: a big file costs little
// more than its section names until it is read through.
class TIniDocument
{
  public:
    struct TEntry {
        QString Name;  // empty for a line without "="
        QString Value; // the whole line for a line without "="
        bool HasEquals = true;
    };
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
        QHash<TIniName, qsizetype> Index; // key name -> first entry; only in big sections
        // Its lines in the text of the last SetText not made entries yet (From == To: none).
        qsizetype PendingFrom = 0;
        qsizetype PendingTo = 0;
    };

    void SetText(const QString &text); // replaces the content by the parsed text
    // The first line of the last SetText that could not be used as it stood.
    const TIniUnusedLine &FirstUnusedLine() const { return FUnused; }
    // Leaves out what could not be used, so the text written from now on reads back whole:
    // lines that look like a section header without its "]", and characters that are not
    // text (control characters but the tab, and U+FFFD of bytes that were not UTF-8).
    void DropUnusedText();
    QString Text() const;              // "[name]" then "name=value" lines, each ended by CR LF
    void Clear();

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    QString ReadString(const QString &section, const QString &ident,
                       const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    const TSection *FindSection(const QString &section) const; // with its entries

  private:
    const TSection *lookupSection(const QString &section) const; // entries maybe pending
    void parsePending(const TSection &s) const;
    void parseAllPending() const;
    void addLine(TSection &s, QStringView line) const;
    TIniName key(const QString &name) const;
    const TEntry *findEntry(const TSection &s, const QString &ident) const;
    TSection *findSection(const QString &section);
    TSection &addSection(const QString &section);
    void addEntry(TSection &s, TEntry entry) const;
    void reindexSection(TSection &s) const;
    void reindex();

    // Mutable: reading a section makes its pending lines entries, which changes nothing a
    // reader can tell.
    mutable std::vector<TSection> FSections;
    QHash<TIniName, qsizetype> FSectionIndex; // section name -> position
    QString FText; // what pending sections' lines are read from
    bool FCaseSensitive = false;
    TIniUnusedLine FUnused;
};

class TQzpMemIniFile
{
  public:
    // Reads the whole file when it exists. A missing file gives an empty document; a file
    // that exists but cannot be read gives an empty document and LoadFailed().
    explicit TQzpMemIniFile(const QString &AFileName, TIniEncoding AEncoding = TIniEncoding::None);
    ~TQzpMemIniFile() = default; // never writes: saving is UpdateFile's alone

    TQzpMemIniFile(const TQzpMemIniFile &) = delete;
    TQzpMemIniFile &operator=(const TQzpMemIniFile &) = delete;

    const QString &FileName() const { return FFileName; }
    bool LoadFailed() const { return FLoadFailed; }
    const QString &LoadErrorString() const { return FLoadError; }

    QString LeftStringBound = QStringLiteral("[");
    QString RightStringBound = QStringLiteral("]");

    // A blank current section reads as "MAIN".
    QString CurrentSection() const;
    void SetCurrentSection(const QString &value) { FCurrentSection = value; }

    bool CaseSensitive() const { return FIni.CaseSensitive(); }
    void SetCaseSensitive(bool value);
    TIniEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TIniEncoding value) { FEncoding = value; }

    TIniDocument &Ini() { return FIni; }
    const TIniDocument &Ini() const { return FIni; }

    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    void WriteString(const QString &Ident, const QString &Value);
    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    QString ReadString(const QString &Ident, const QString &Default) const;

    // "1" or "0"; reading: an integer, non-zero is true; the default when missing or not a
    // number.
    void WriteBool(const QString &Section, const QString &Ident, bool Value);
    void WriteBool(const QString &Ident, bool Value);
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    bool ReadBool(const QString &Ident, bool Default) const;

    // Decimal; reading also takes "$FF" and "0xFF"; the default when not an integer.
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    void WriteInteger(const QString &Ident, int Value);
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    int ReadInteger(const QString &Ident, int Default) const;

    bool ValueExists(const QString &Section, const QString &Ident) const;
    void ReadSection(const QString &Section, QStringList &Strings) const;
    void ReadSectionKeyNames(const QString &Section, QStringList &Strings) const;

    // LeftStringBound + Value + RightStringBound.
    void WriteBoundString(const QString &Section, const QString &Ident, const QString &Value);

    // Replaces the section by the list: plain as Line_001.. with bounded values (at most
    // MaxItemsCount items, at least one), or compressed as CBUF_001.. hexadecimal pieces.
    void WriteStrings(const QString &Section, const QStringList &Items, int MaxItemsCount,
                      bool Compress);
    // Reads a list written by WriteStrings. A missing section leaves Items as they are.
    // False only for compressed data that does not inflate (Items is then empty); a
    // non-hexadecimal pair empties Items and is no failure.
    bool ReadStrings(const QString &Section, QStringList &Items, bool ItemsCompressed) const;

    // Writes the whole document to FileName atomically; false (error set, the old file kept)
    // when it cannot be written.
    bool UpdateFile(QString *error = nullptr) const;

  private:
    TIniDocument FIni;
    QString FCurrentSection;
    QString FFileName;
    TIniEncoding FEncoding;
    bool FLoadFailed = false;
    QString FLoadError;
};

} // namespace kelvara
