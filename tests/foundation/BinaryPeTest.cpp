/*
 * Tests the PE and ELF header readers and two byte helpers, using files built in memory by the
 * petest builder and by BuildElf below. Each parameterized test runs twice. In one run the file is
 * read into memory; in the other, MaxMemoryStreamSize is set to 0 so every read goes through the
 * file. The tests check validity, bit width, the "type / format / machine" InfoStr and UPX
 * detection. They also check that out-of-range offsets and random byte changes never lead a reader
 * outside the file.
 */
#include <gtest/gtest.h>

#include "PeBuilder.h"
#include "foundation/BinaryElf.h"
#include "foundation/BinaryPe.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <random>

using namespace kelvara;

namespace
{

class BinaryTest : public ::testing::TestWithParam<bool>
{
  protected:
    // EXPECT is used instead of ASSERT because gtest's ASSERT needs a void function. QFile closes
    // at the end of scope, so the data is on disk before a reader opens the path.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Read in memory, or (the parameter) through the file with no memory copy at all.
    TPeFile ReadPe(const QByteArray &bytes)
    {
        TPeFile pe;
        pe.FileName = Write("x.exe", bytes);
        if (GetParam())
            pe.MaxMemoryStreamSize = 0;
        // ReadFileInfo succeeds even for a file that is no PE; the verdict is in IsValidPeFile.
        EXPECT_TRUE(pe.ReadFileInfo());
        return pe;
    }
    QTemporaryDir tmp;
};

// Sections UPX0, UPX1, .rsrc with the packer's header right before the second section's data.
QByteArray UpxFile(const QByteArray &version, bool headerAtSection)
{
    petest::Pe p;
    p.sections = {{"UPX0", 0}, {"UPX1", 0x400}, {".rsrc", 0x800}};
    p.minSize = 0x1000;
    QByteArray b = petest::build(p);
    QByteArray header(37, '\0');
    petest::putBytes(header, 0, version.left(5));
    petest::putBytes(header, 5, "UPX!");
    header[5 + 5] = 2; // format
    header[5 + 6] = 8; // method
    if (headerAtSection) {
        petest::putBytes(b, 0x400 - 37, header);
    } else {
        // Found by searching the 1024 bytes from the section table.
        const qsizetype st = 0x80 + 24 + 240;
        petest::putBytes(b, st + 3 * 40 + 16, header);
    }
    return b;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, BinaryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Names the two runs, so a failure shows which way of reading broke.
                             return info.param ? "ThroughFile" : "InMemory";
                         });

TEST_P(BinaryTest, ReadsPeHeaders)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool valid;
        int bits;
        QString info;
    };
    // The builder's defaults give a 64-bit library. Each variant changes one field to show which
    // part of InfoStr it drives. An unknown machine leaves that part empty, no characteristics
    // leaves the type empty, and an unknown magic drops the format and sets Bits to 0. An NE file
    // is not a valid PE file but still reports 16 bits.
    petest::Pe lib; // PE32+ AMD64 library
    petest::Pe exe32;
    exe32.pe64 = false;
    exe32.machine = 0x014C;
    exe32.characteristics = 0x0002;
    petest::Pe unknown = lib;
    unknown.machine = 0x1234;
    petest::Pe plain = lib;
    plain.characteristics = 0;
    petest::Pe odd = lib;
    odd.magic = 0x0777;
    const std::vector<Case> cases = {
        {"short", QByteArray("MZ\x90\x00", 4) + QByteArray(20, 'x'), false, 0, ""},
        {"PE32+ library", petest::build(lib), true, 64, "Library / Win PE32+ / AMD64 (x64)"},
        {"PE32 exe", petest::build(exe32), true, 32,
         "Executable / Win PE32 / Intel 386 or later processors and compatible processors"},
        {"unknown machine", petest::build(unknown), true, 64, "Library / Win PE32+ / "},
        {"no characteristic", petest::build(plain), true, 64, " / Win PE32+ / AMD64 (x64)"},
        {"unknown magic", petest::build(odd), true, 0, "Library / AMD64 (x64)"},
        {"NE", petest::buildNe(), false, 16, "Win16 NE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPeFile pe = ReadPe(c.bytes);
        EXPECT_EQ(pe.IsValidPeFile, c.valid);
        EXPECT_EQ(pe.Bits, c.bits);
        EXPECT_EQ(pe.InfoStr, c.info);
        // 16 data directories are reported for every valid case, and −1 when the file is not valid
        // PE.
        EXPECT_EQ(pe.DataDirectoryCount(), c.valid ? 16 : -1);
        // Only headers are read, so the file is never marked as loaded.
        EXPECT_FALSE(pe.IsFileLoaded);
        EXPECT_EQ(pe.FirstFile4Bits.BitsStr.left(2), "MZ");
    }
}

TEST_P(BinaryTest, FindsUpx)
{
    for (const bool atSection : {true, false}) {
        SCOPED_TRACE(atSection);
        // The version bytes end in a zero, which is dropped, so "3.96" is read.
        const TPeFile pe = ReadPe(UpxFile(QByteArray("3.96\0", 5), atSection));
        EXPECT_TRUE(pe.IsValidPeFile);
        EXPECT_EQ(pe.SectionNames, QStringList({"UPX0", "UPX1", ".rsrc"}));
        EXPECT_TRUE(pe.IsPackedByUpx);
        EXPECT_TRUE(pe.IsValidUpxHeader);
        EXPECT_EQ(pe.UpxVersion, "3.96");
    }
    // A version that is no number is taken from the "Id: UPX " text when it lies in the file.
    QByteArray b = UpxFile("x.yz", true);
    const qsizetype st = 0x80 + 24 + 240;
    petest::putBytes(b, st + 200, "$Id: UPX 4.02 Copyright");
    EXPECT_EQ(ReadPe(b).UpxVersion, "4.02");
}

TEST_P(BinaryTest, HostileOffsetsStayInsideTheFile)
{
    petest::Pe base;
    base.sections = {{"UPX0", 0}, {"UPX1", 10}, {".rsrc", 0}};
    std::vector<QByteArray> files;
    // The offset at byte 60, where the PE header should start, is set to negative, huge, and two
    // bytes before the end.
    for (const qint32 lfanew : {-8, 0x7FFFFFFF}) {
        QByteArray b = petest::build(base);
        qToLittleEndian<qint32>(lfanew, b.data() + 60);
        files.push_back(b);
    }
    QByteArray nearEnd = petest::build(base);
    qToLittleEndian<qint32>(static_cast<qint32>(nearEnd.size() - 2), nearEnd.data() + 60);
    files.push_back(nearEnd);
    petest::Pe inMagic = base;
    inMagic.truncateAt = 0x80 + 24 + 1; // ends inside the optional header's magic
    files.push_back(petest::build(inMagic));
    petest::Pe many = base;
    many.numberOfSections = 65535;
    files.push_back(petest::build(many));
    petest::Pe past = base;
    past.sections[1].rawOffset = 0x7FFFFFF0;
    files.push_back(petest::build(past));
    // "Id: UPX " in the last bytes of the file.
    QByteArray idAtEnd = UpxFile("x.yz", true);
    petest::putBytes(idAtEnd, idAtEnd.size() - 9, "Id: UPX 4");
    files.push_back(idAtEnd);

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const TPeFile pe = ReadPe(files[i]);
        // Index 4 is the file claiming 65535 sections, and only the three written entries are
        // counted. Index 3 ends inside the magic and is invalid. Index 6 has "Id: UPX 4" as its
        // last bytes; the header's version "x.yz" stays.
        if (i == 4) {
            EXPECT_EQ(pe.SectionCount(), 3);
        }
        if (i == 3) {
            EXPECT_FALSE(pe.IsValidPeFile);
        }
        if (i == 6) {
            EXPECT_EQ(pe.UpxVersion, "x.yz");
        }
    }

    // Flipped bytes of the fixtures never read outside them (the sanitizers watch).
    std::mt19937 rng(1234);
    for (const QByteArray &f : files) {
        for (int round = 0; round < 40; ++round) {
            QByteArray b = f;
            for (int k = 0; k < 6; ++k)
                b[rng() % b.size()] = static_cast<char>(rng());
            ReadPe(b);
        }
    }
}

TEST(BinaryHelpers, FindBytesAndFirstFour)
{
    // FindBytes returns the first offset where the whole pattern lies at or before the last index.
    // "UPX!" spans 3..6, so a last index of 5 gives −1. An empty pattern, or one longer than the
    // buffer, also gives −1.
    const QByteArray buf("abcUPX!de");
    EXPECT_EQ(FindBytes(buf, buf.size() - 1, "UPX!"), 3);
    EXPECT_EQ(FindBytes(buf, 5, "UPX!"), -1); // pattern crosses LastIndex
    EXPECT_EQ(FindBytes(buf, buf.size() - 1, ""), -1);
    EXPECT_EQ(FindBytes("ab", 1, "abc"), -1);
    QBuffer b;
    b.setData(QByteArray("\x7F"
                         "E\x01L",
                         4));
    b.open(QIODevice::ReadOnly);
    // ReadFirstFourBytes reads from the start whatever the current position, then puts the
    // position back to 2. Bytes that are not printable become the given character, so 7F E 01 L
    // reads ".E.L". Fewer than four bytes gives false.
    b.seek(2);
    TBitsInfo info;
    ASSERT_TRUE(ReadFirstFourBytes(b, info, '.'));
    EXPECT_EQ(info.BitsStr, ".E.L");
    EXPECT_EQ(b.pos(), 2);
    QBuffer shortBuf;
    shortBuf.setData("abc");
    shortBuf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ReadFirstFourBytes(shortBuf, info, '.'));
}

namespace
{

struct Elf {
    // The defaults make a 64-bit little-endian file that the tests read as "Library / ELF64 /
    // AMD64 (x64)".
    bool is64 = true;
    bool big = false;
    quint16 type = 3;
    quint16 machine = 62;
    bool interp = false;
    quint16 phnum = 1;
    quint16 phentsize = 0; // 0: the class's size
    quint64 phoff = 0;     // 0: right after the header
    qsizetype truncateAt = -1;
};

QByteArray BuildElf(const Elf &e)
{
    // The header is 64 bytes for the 64-bit class and 52 for the 32-bit class. Program header
    // entries default to 56 or 32 bytes.
    const int hsize = e.is64 ? 64 : 52;
    const int entry = e.phentsize ? e.phentsize : (e.is64 ? 56 : 32);
    QByteArray b(hsize, '\0');
    b[0] = 0x7F;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = e.is64 ? 2 : 1;
    b[5] = e.big ? 2 : 1;
    b[6] = 1;
    // put grows the buffer as needed and writes the most significant byte first when big-endian,
    // otherwise the least. For example, put(16, 3, 2) gives bytes 03 00 in little-endian.
    auto put = [&](qsizetype at, quint64 v, int size) {
        if (b.size() < at + size)
            b.resize(at + size, '\0');
        for (int i = 0; i < size; ++i)
            b[at + i] = static_cast<char>(e.big ? (v >> (8 * (size - 1 - i))) : (v >> (8 * i)));
    };
    const quint64 phoff = e.phoff ? e.phoff : hsize;
    put(16, e.type, 2);
    put(18, e.machine, 2);
    if (e.is64) {
        put(32, phoff, 8);
        put(54, entry, 2);
        put(56, e.phnum, 2);
    } else {
        put(28, phoff, 4);
        put(42, entry, 2);
        put(44, e.phnum, 2);
    }
    // Entries are written only when the table follows the header, and at most four, whatever phnum
    // claims. The comma makes each pass both set the entry's type and pad the buffer to the full
    // entry size. The first entry's type is 3 only when interp is set.
    if (!e.phoff)
        for (int i = 0; i < std::min<int>(e.phnum, 4); ++i)
            put(hsize + i * entry, (i == 0 && e.interp) ? 3 : 1, 4),
                b.resize(hsize + (i + 1) * entry, '\0');
    if (e.truncateAt >= 0)
        b.truncate(e.truncateAt);
    return b;
}

} // namespace

TEST_P(BinaryTest, ReadsElfHeaders)
{
    struct Case {
        const char *name;
        Elf elf;
        bool valid;
        QString info;
    };
    Elf mips;
    mips.is64 = false;
    mips.big = true;
    mips.type = 2;
    mips.machine = 8;
    Elf pie;
    pie.interp = true;
    Elf lib;
    Elf shortFile;
    shortFile.truncateAt = 40;
    Elf past;
    // 1 MiB puts the table far past the end of the small file.
    past.phoff = 1 << 20;
    Elf many;
    many.phnum = 65535;
    Elf smallEntries;
    smallEntries.phentsize = 16;
    Elf rel;
    rel.type = 1;
    // A type-3 file with the interp entry reads as an executable, and without it as a library.
    // Type 1 gets no type label. The invalid cases are: too short for the header, a table past the
    // end, a count whose entries are not all present, and entries smaller than the class size.
    const std::vector<Case> cases = {
        {"ELF32 big-endian MIPS executable", mips, true, "Executable / ELF32 / MIPS big endian"},
        {"PIE", pie, true, "Executable / ELF64 / AMD64 (x64)"},
        {"library", lib, true, "Library / ELF64 / AMD64 (x64)"},
        {"40 bytes", shortFile, false, ""},
        {"table past the end", past, false, ""},
        {"65535 entries", many, false, ""},
        {"entries too small", smallEntries, false, ""},
        {"relocatable", rel, true, "ELF64 / AMD64 (x64)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TElfFile elf;
        elf.FileName = Write("x.elf", BuildElf(c.elf));
        if (GetParam())
            elf.MaxMemoryStreamSize = 0;
        ASSERT_TRUE(elf.ReadFileInfo());
        EXPECT_EQ(elf.IsValidElfFile, c.valid);
        EXPECT_EQ(elf.InfoStr, c.info);
    }
}

TEST(BinaryElfTest, RealToolsOfThisSystem)
{
    TElfFile ffmpeg;
    ffmpeg.FileName = "/usr/bin/ffmpeg";
    ASSERT_TRUE(ffmpeg.ReadFileInfo());
    EXPECT_TRUE(ffmpeg.IsValidElfFile);
    // The tool's bit width is expected to match the pointer width of this test build.
    EXPECT_EQ(ffmpeg.Bits, sizeof(void *) * 8);
    EXPECT_TRUE(ffmpeg.InfoStr.startsWith("Executable / ELF"));
    // The library is looked for in the two usual folders, and only the first one found is checked.
    for (const char *lib : {"/lib/x86_64-linux-gnu/libmediainfo.so.0",
                            "/usr/lib/x86_64-linux-gnu/libmediainfo.so.0"}) {
        if (!QFile::exists(lib))
            continue;
        TElfFile mi;
        mi.FileName = lib;
        ASSERT_TRUE(mi.ReadFileInfo());
        EXPECT_TRUE(mi.InfoStr.startsWith("Library / ELF")) << mi.InfoStr.toStdString();
        break;
    }
    // A text file is no ELF file, and a missing one is no error.
    TElfFile none;
    none.FileName = "/nonexistent/file";
    EXPECT_TRUE(none.ReadFileInfo());
    EXPECT_FALSE(none.IsValidElfFile);
}
