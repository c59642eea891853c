/*
 * Reads a Windows executable's headers into TPeFile. The DOS header leads through e_lfanew to the
 * NE or PE signature. For PE it goes on to the file header, then the optional header whose magic
 * picks the 32- or 64-bit layout, then the section table, and last a search for a UPX packer
 * header. ReadFileInfo clears every field, records the file's size and times, and hands a
 * size-bounded reader to ReadHeaders. ReadHeaders stops at the first short read and leaves
 * IsValidPeFile false with whatever it filled so far. The ELF reader shares
 * GetMachineDescription's table.
 */
#include "foundation/BinaryPe.h"

#include "foundation/Conversion.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>

namespace kelvara
{

namespace
{

struct TMachineRow {
    std::uint16_t Value;
    const char *Description;
};

// Looked up by a linear scan that returns the first row with the given value; a value not listed
// here gives empty text.
constexpr std::array<TMachineRow, 36> MachineTable{{
    {0x0000, "Unknown machine"},
    {0x014C, "Intel 386 or later processors and compatible processors"},
    {0x014D, "Intel 486"},
    {0x014E, "Intel 586"},
    {0x0162, "MIPS little endian R3000"},
    {0x0160, "MIPS big-endian"},
    {0x0166, "MIPS little endian R4000"},
    {0x0168, "MIPS little endian R10000"},
    {0x0169, "MIPS little endian WCE v2"},
    {0x5032, "RISC-V 32-bit address space"},
    {0x5064, "RISC-V 64-bit address space"},
    {0x5128, "RISC-V 128-bit address space"},
    {0x0184, "Alpha_AXP"},
    {0x01A2, "Hitachi SH3 little endian"},
    {0x01A3, "Hitachi SH3 DSP"},
    {0x01A4, "SH3E little endian"},
    {0x01A6, "Hitachi SH4 little endian"},
    {0x01A8, "Hitachi SH5"},
    {0x01C0, "ARM little endian"},
    {0xAA64, "ARM64 little endian"},
    {0x01C4, "ARM Thumb-2 little endian"},
    {0x01C2, "ARM or Thumb"},
    {0x01D3, "Matsushita AM33"},
    {0x01F0, "IBM PowerPC little endian"},
    {0x01F1, "IBM PowerPC with floating point support"},
    {0x0200, "Intel Itanium 64 processor family"},
    {0x0266, "MIPS16"},
    {0x0284, "ALPHA64"},
    {0x0366, "MIPS with FPU"},
    {0x0466, "MIPS16 with FPU"},
    {0x0520, "Infineon"},
    {0x0CEF, "CEF"},
    {0x0EBC, "EFI byte code"},
    {0x8664, "AMD64 (x64)"},
    {0x9041, "Mitsubishi M32R little endian"},
    {0xC0EE, "CEE"},
}};

constexpr std::uint32_t SignatureNE = 0x0A05454E; // "NE" 05 0A
constexpr std::uint32_t SignaturePE = 0x00004550; // "PE" 00 00
constexpr std::uint16_t CharacteristicExecutable = 0x0002;
constexpr std::uint16_t CharacteristicDll = 0x2000;
constexpr std::int64_t UpxSearchWindow = 1024;

// Reads at most Max bytes and stops at the first zero, so a field without a terminator is still
// bounded.
QString VersionText(const char *Bytes, int Max)
{
    int n = 0;
    while (n < Max && Bytes[n] != 0)
        ++n;
    return QString::fromLatin1(Bytes, n);
}

} // namespace

QString GetMachineDescription(std::uint16_t Machine)
{
    for (const TMachineRow &row : MachineTable)
        if (row.Value == Machine)
            return QString::fromLatin1(row.Description);
    return QString();
}

std::int64_t FindBytes(const QByteArray &Buffer, std::int64_t LastIndex, const QByteArray &Pattern)
{
    // Only the first LastIndex + 1 bytes are searched, capped at the buffer's size: a 10-byte
    // buffer with LastIndex 3 searches bytes 0 to 3. An empty pattern, or one longer than that
    // range, gives -1.
    const std::int64_t count = std::min<std::int64_t>(LastIndex + 1, Buffer.size());
    if (Pattern.isEmpty() || count <= 0 || Pattern.size() > count)
        return -1;
    const qsizetype at = QByteArrayView(Buffer.constData(), count).indexOf(Pattern);
    return at;
}

void FillBitsInfo(const std::uint8_t *Bytes, TBitsInfo &Info, QChar ReplacementChar)
{
    Info.B1 = Bytes[0];
    Info.B2 = Bytes[1];
    Info.B3 = Bytes[2];
    Info.B4 = Bytes[3];
    Info.BitsStr.clear();
    for (int i = 0; i < 4; ++i)
        Info.BitsStr += (Bytes[i] > 32 && Bytes[i] <= 126) ? QChar(Bytes[i]) : ReplacementChar;
}

bool ReadFirstFourBytes(QIODevice &Stream, TBitsInfo &Info, QChar ReplacementChar)
{
    if (Stream.size() < 4)
        return false;
    const qint64 pos = Stream.pos();
    std::uint8_t bytes[4];
    const bool ok = Stream.seek(0) && Stream.read(reinterpret_cast<char *>(bytes), 4) == 4;
    // The position is restored whether or not the read succeeded, so a caller can use this in the
    // middle of reading a stream.
    Stream.seek(pos);
    if (ok)
        FillBitsInfo(bytes, Info, ReplacementChar);
    return ok;
}

TPeFile::TPeFile()
{
    Clear();
}

void TPeFile::Clear()
{
    IsValidPeFile = false;
    DosHeader = {};
    FileHeader = {};
    PeSignature = 0;
    std::memset(PeSignatureArray, 0, sizeof PeSignatureArray);
    Bits = 0;
    Is16bit = Is32bit = Is64bit = false;
    OptionalHeader32 = {};
    OptionalHeader64 = {};
    OptionalHeaderMagicStr.clear();
    InfoStr.clear();
    // -1 marks an offset that was not found; DetectUpx tests Offset_UpxHeader against it.
    Offset_PeSignature = Offset_FileHeader = Offset_PeHeader = Offset_SectionsTable = -1;
    ImageBase = 0;
    SectionNames.clear();
    Sections.clear();
    IsFileLoaded = false;
    FileSize = 0;
    FirstFile4Bits = TBitsInfo();
    IsPackedByUpx = IsValidUpxHeader = false;
    UpxHeader = {};
    UpxVersion.clear();
    Offset_UpxHeader = -1;
    std::memset(DataDirectories, 0, sizeof DataDirectories);
    CreationTime = LastWriteTime = LastAccessTime = NoFileDate;
    ClearFileAttributesRec(Attributes);
    AddressOfEntryPoint = 0;
}

bool TPeFile::ReadFileInfo()
{
    Clear();
    TFileInfoRec info;
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return true;
    // When the file record cannot be read, only the size is taken, and the times and attributes
    // keep their cleared values.
    if (GetFileInfoRec(info, FileName)) {
        FileSize = info.Size;
        CreationTime = info.CreationTime;
        LastWriteTime = info.LastWriteTime;
        LastAccessTime = info.LastAccessTime;
        Attributes = info.Attributes;
    } else {
        FileSize = GetFileSize64(FileName);
    }
    TBoundedReader reader;
    if (!reader.Open(FileName, MaxMemoryStreamSize))
        return false;
    // IsFileLoaded is true only while ReadHeaders runs; the reader is closed before returning.
    IsFileLoaded = true;
    ReadHeaders(reader);
    reader.Close();
    IsFileLoaded = false;
    return true;
}

void TPeFile::ReadHeaders(TBoundedReader &Reader)
{
    std::uint8_t first[4];
    // The first four bytes are recorded even for a file too short for a DOS header; a file under
    // four bytes leaves them cleared.
    if (Reader.Read(0, first, 4))
        FillBitsInfo(first, FirstFile4Bits, QLatin1Char('.'));
    if (!Reader.Read(0, &DosHeader, sizeof DosHeader))
        return;
    Offset_PeSignature = DosHeader.e_lfanew;
    if (!Reader.Read(Offset_PeSignature, &PeSignature, 4))
        return;
    std::memcpy(PeSignatureArray, &PeSignature, 4);
    // A Win16 file ends here with Bits 16, no further headers read and IsValidPeFile still false.
    if (PeSignature == SignatureNE) {
        Bits = 16;
        Is16bit = true;
        InfoStr = QStringLiteral("Win16 NE");
        return;
    }
    if (PeSignature != SignaturePE)
        return;
    Offset_FileHeader = Offset_PeSignature + 4;
    if (!Reader.Read(Offset_FileHeader, &FileHeader, sizeof FileHeader))
        return;
    Offset_PeHeader = Offset_FileHeader + 20;
    std::uint16_t magic = 0;
    // A file that ends inside the magic stops here like every other short read.
    if (!Reader.Read(Offset_PeHeader, &magic, 2))
        return;
    if (magic == 0x010B) {
        OptionalHeaderMagicStr = QStringLiteral("PE32");
        Bits = 32;
        Is32bit = true;
    } else if (magic == 0x020B) {
        OptionalHeaderMagicStr = QStringLiteral("PE32+");
        Bits = 64;
        Is64bit = true;
    }
    // 224 and 240 are the optional-header sizes of PE32 and PE32+, so the section table starts
    // right after them.
    if (Bits == 32) {
        if (!Reader.Read(Offset_PeHeader, &OptionalHeader32, sizeof OptionalHeader32))
            return;
        Offset_SectionsTable = Offset_PeHeader + 224;
        ImageBase = OptionalHeader32.ImageBase;
        AddressOfEntryPoint = OptionalHeader32.AddressOfEntryPoint;
        std::memcpy(DataDirectories, OptionalHeader32.DataDirectory, sizeof DataDirectories);
    } else {
        if (!Reader.Read(Offset_PeHeader, &OptionalHeader64, sizeof OptionalHeader64))
            return;
        Offset_SectionsTable = Offset_PeHeader + 240;
        ImageBase = OptionalHeader64.ImageBase;
        AddressOfEntryPoint = OptionalHeader64.AddressOfEntryPoint;
        std::memcpy(DataDirectories, OptionalHeader64.DataDirectory, sizeof DataDirectories);
    }

    // The DLL flag wins over the executable flag. With neither flag, InfoStr stays empty and no
    // machine text is added. Example: a DLL with magic 0x020B and machine 0x8664 gives "Library /
    // Win PE32+ / AMD64 (x64)".
    if (FileHeader.Characteristics & CharacteristicDll)
        InfoStr = QStringLiteral("Library");
    else if (FileHeader.Characteristics & CharacteristicExecutable)
        InfoStr = QStringLiteral("Executable");
    if (!OptionalHeaderMagicStr.isEmpty())
        InfoStr += QStringLiteral(" / Win ") + OptionalHeaderMagicStr;
    if (!InfoStr.isEmpty())
        InfoStr += QStringLiteral(" / ") + GetMachineDescription(FileHeader.Machine);

    // Each section header is 40 bytes. A short read ends the list, and the file still counts as
    // valid with the sections read so far. Names lose their padding zero bytes and surrounding
    // spaces.
    for (int i = 0; i < FileHeader.NumberOfSections; ++i) {
        TImageSectionHeader section;
        if (!Reader.Read(Offset_SectionsTable + std::int64_t(i) * 40, &section, sizeof section))
            break;
        Sections.append(section);
        SectionNames.append(QString::fromLatin1(reinterpret_cast<const char *>(section.Name), 8)
                                .remove(QChar(0))
                                .trimmed());
    }
    IsValidPeFile = true;
    DetectUpx(Reader);
}

void TPeFile::DetectUpx(TBoundedReader &Reader)
{
    // UPX is looked for only when there are at least three sections and the first two names start
    // with "UPX".
    if (Sections.size() <= 2 || !SectionNames[0].startsWith(QLatin1String("UPX")) ||
        !SectionNames[1].startsWith(QLatin1String("UPX")))
        return;
    // First guess: the header lies 37 bytes before the second section's raw data. It is kept only
    // when HasUpxMagic accepts it.
    const std::int64_t offset = std::int64_t(Sections[1].PointerToRawData) - 37;
    if (Reader.Read(offset, &UpxHeader, sizeof UpxHeader))
        Offset_UpxHeader = offset;
    if (Offset_UpxHeader >= 0 && HasUpxMagic(UpxHeader.Header)) {
        IsPackedByUpx = true;
        UpxVersion = VersionText(UpxHeader.UpxVersion, 5);
        IsValidUpxHeader = CheckUpxHeader(UpxHeader.Header);
    } else {
        // Otherwise the first 1024 bytes from the section table are searched for "UPX!", and the
        // header is read 5 bytes before the match.
        UpxHeader = {};
        Offset_UpxHeader = -1;
        QByteArray window;
        if (Reader.ReadBytes(Offset_SectionsTable, UpxSearchWindow, window)) {
            const std::int64_t f = FindBytes(window, window.size() - 1, QByteArrayLiteral("UPX!"));
            TPeUpxHeader header{};
            if (f >= 0 && Reader.Read(Offset_SectionsTable + f - 5, &header, sizeof header) &&
                HasUpxMagic(header.Header)) {
                UpxHeader = header;
                Offset_UpxHeader = Offset_SectionsTable + f - 5;
                IsPackedByUpx = true;
                UpxVersion = VersionText(UpxHeader.UpxVersion, 5);
                IsValidUpxHeader = CheckUpxHeader(UpxHeader.Header);
            }
        }
    }
    // When IsValidFloatStr rejects the header's version text, the four bytes after "Id: UPX " in
    // the same window replace it.
    if (IsPackedByUpx && !IsValidFloatStr(UpxVersion, false)) {
        QByteArray window;
        if (Reader.ReadBytes(Offset_SectionsTable, UpxSearchWindow, window)) {
            const QByteArray id = QByteArrayLiteral("Id: UPX ");
            const std::int64_t at = FindBytes(window, window.size() - 1, id);
            // Only the four bytes that lie inside the searched window count.
            if (at >= 0 && at + id.size() + 4 <= window.size())
                UpxVersion = QString::fromLatin1(window.constData() + at + id.size(), 4);
        }
    }
}

} // namespace kelvara
