#pragma once
// The headers of a Windows executable or library (DOS, NE signature, PE file and optional
// headers, sections) and the UPX packer's traces in it. Used by the tools report, so that a
// Windows build placed in the tools folder is still described.

#include "foundation/BinaryTypes.h"
#include "foundation/Files.h"
#include "foundation/UPX.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace kelvara
{

// The on-disk records of the PE format (little-endian, no padding).
struct TImageDosHeader {
    std::uint16_t e_magic, e_cblp, e_cp, e_crlc, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp,
        e_csum, e_ip, e_cs, e_lfarlc, e_ovno;
    std::uint16_t e_res[4];
    std::uint16_t e_oemid, e_oeminfo;
    std::uint16_t e_res2[10];
    std::int32_t e_lfanew;
};

struct TImageFileHeader {
    std::uint16_t Machine;
    std::uint16_t NumberOfSections;
    std::uint32_t TimeDateStamp;
    std::uint32_t PointerToSymbolTable;
    std::uint32_t NumberOfSymbols;
    std::uint16_t SizeOfOptionalHeader;
    std::uint16_t Characteristics;
};

struct TImageDataDirectory {
    std::uint32_t VirtualAddress;
    std::uint32_t Size;
};

struct TImageOptionalHeader32 {
    std::uint16_t Magic;
    std::uint8_t MajorLinkerVersion, MinorLinkerVersion;
    std::uint32_t SizeOfCode, SizeOfInitializedData, SizeOfUninitializedData, AddressOfEntryPoint,
        BaseOfCode, BaseOfData, ImageBase, SectionAlignment, FileAlignment;
    std::uint16_t MajorOperatingSystemVersion, MinorOperatingSystemVersion, MajorImageVersion,
        MinorImageVersion, MajorSubsystemVersion, MinorSubsystemVersion;
    std::uint32_t Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum;
    std::uint16_t Subsystem, DllCharacteristics;
    std::uint32_t SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit,
        LoaderFlags, NumberOfRvaAndSizes;
    TImageDataDirectory DataDirectory[16];
};

struct TImageOptionalHeader64 {
    std::uint16_t Magic;
    std::uint8_t MajorLinkerVersion, MinorLinkerVersion;
    std::uint32_t SizeOfCode, SizeOfInitializedData, SizeOfUninitializedData, AddressOfEntryPoint,
        BaseOfCode;
    std::uint64_t ImageBase;
    std::uint32_t SectionAlignment, FileAlignment;
    std::uint16_t MajorOperatingSystemVersion, MinorOperatingSystemVersion, MajorImageVersion,
        MinorImageVersion, MajorSubsystemVersion, MinorSubsystemVersion;
    std::uint32_t Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum;
    std::uint16_t Subsystem, DllCharacteristics;
    std::uint64_t SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit;
    std::uint32_t LoaderFlags, NumberOfRvaAndSizes;
    TImageDataDirectory DataDirectory[16];
};

struct TImageSectionHeader {
    std::uint8_t Name[8];
    std::uint32_t VirtualSize, VirtualAddress, SizeOfRawData, PointerToRawData,
        PointerToRelocations, PointerToLinenumbers;
    std::uint16_t NumberOfRelocations, NumberOfLinenumbers;
    std::uint32_t Characteristics;
};

static_assert(sizeof(TImageDosHeader) == 64);
static_assert(sizeof(TImageFileHeader) == 20);
static_assert(sizeof(TImageOptionalHeader32) == 224);
static_assert(sizeof(TImageOptionalHeader64) == 240);
static_assert(sizeof(TImageSectionHeader) == 40);

class TPeFile
{
  public:
    TPeFile();

    // Clears everything, then reads FileName. Missing, short or malformed files leave the
    // later fields cleared and IsValidPeFile false. False only when an existing file cannot
    // be opened or read.
    bool ReadFileInfo();

    QString FileName;
    std::int32_t MaxMemoryStreamSize = 104857600;

    bool IsValidPeFile = false;
    TImageDosHeader DosHeader{};
    TImageFileHeader FileHeader{};
    std::uint32_t PeSignature = 0;
    char PeSignatureArray[4]{};
    std::uint8_t Bits = 0;
    bool Is16bit = false, Is32bit = false, Is64bit = false;
    TImageOptionalHeader32 OptionalHeader32{};
    TImageOptionalHeader64 OptionalHeader64{};
    QString OptionalHeaderMagicStr;
    QString InfoStr;
    std::int64_t Offset_PeSignature = -1;
    std::int64_t Offset_FileHeader = -1;
    std::int64_t Offset_PeHeader = -1;
    std::int64_t Offset_SectionsTable = -1;
    std::uint64_t ImageBase = 0;
    QStringList SectionNames;
    QVector<TImageSectionHeader> Sections;
    bool IsFileLoaded = false;
    std::int64_t FileSize = 0;
    TBitsInfo FirstFile4Bits;
    bool IsPackedByUpx = false;
    bool IsValidUpxHeader = false;
    TPeUpxHeader UpxHeader{};
    QString UpxVersion;
    std::int64_t Offset_UpxHeader = -1;
    TImageDataDirectory DataDirectories[16]{};
    TDateTime CreationTime = NoFileDate;
    TDateTime LastWriteTime = NoFileDate;
    TDateTime LastAccessTime = NoFileDate;
    TFileAttributesRec Attributes;
    std::uint32_t AddressOfEntryPoint = 0;

    int SectionCount() const { return static_cast<int>(Sections.size()); }
    int DataDirectoryCount() const { return IsValidPeFile ? 16 : -1; }

  private:
    void Clear();
    void ReadHeaders(TBoundedReader &Reader);
    void DetectUpx(TBoundedReader &Reader);
};

// The offset of the first Pattern within Buffer[0..LastIndex]; -1 when absent, or when the
// pattern is empty or longer than that part of the buffer.
std::int64_t FindBytes(const QByteArray &Buffer, std::int64_t LastIndex, const QByteArray &Pattern);

// False when the stream holds fewer than 4 bytes; the stream's position is kept.
bool ReadFirstFourBytes(QIODevice &Stream, TBitsInfo &Info, QChar ReplacementChar);
void FillBitsInfo(const std::uint8_t *Bytes, TBitsInfo &Info, QChar ReplacementChar);

// The PE machine table's description of a machine value; empty when the value is unknown.
QString GetMachineDescription(std::uint16_t Machine);

} // namespace kelvara
