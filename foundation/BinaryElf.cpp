/*
 * Identifies an ELF file from its identification bytes, its header and its program-header table,
 * and writes its word size, kind and machine into TElfFile. ReadFileInfo reads through a
 * size-bounded reader and decodes integers in the file's own byte order with TElfBytes. It takes
 * the machine text from GetElfMachineDescription, which reuses the PE machine table where the two
 * formats share a machine.
 */
#include "foundation/BinaryElf.h"

#include "foundation/BinaryPe.h"
#include "foundation/BinaryTypes.h"

#include <QFileInfo>
#include <QStringList>

namespace kelvara
{

namespace
{

constexpr std::uint16_t ET_EXEC = 2;
constexpr std::uint16_t ET_DYN = 3;
constexpr std::uint32_t PT_INTERP = 3;

// Reads the file's integers in its own byte order.
struct TElfBytes {
    const QByteArray &Data;
    bool Big;
    // Assembles Size bytes from Offset: the bytes 01 02 give 0x0102 when Big is set and 0x0201
    // when it is not.
    std::uint64_t Get(std::int64_t Offset, int Size) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < Size; ++i) {
            const std::uint64_t b =
                static_cast<std::uint8_t>(Data.at(static_cast<qsizetype>(Offset + i)));
            v |= Big ? (b << (8 * (Size - 1 - i))) : (b << (8 * i));
        }
        return v;
    }
};

} // namespace

QString GetElfMachineDescription(std::uint16_t Machine, bool BigEndian, std::uint8_t Bits)
{
    // An unlisted machine yields empty text, which ReadFileInfo leaves out of InfoStr. For 183,
    // 40, 8 and 21 the byte order picks the text; for 243 the word size does.
    switch (Machine) {
    case 3:
        return GetMachineDescription(0x014C);
    case 62:
        return GetMachineDescription(0x8664);
    case 183:
        return BigEndian ? QStringLiteral("ARM64 big endian") : GetMachineDescription(0xAA64);
    case 40:
        return BigEndian ? QStringLiteral("ARM big endian") : GetMachineDescription(0x01C0);
    case 243:
        return GetMachineDescription(Bits == 32 ? 0x5032 : 0x5064);
    case 8:
        return BigEndian ? QStringLiteral("MIPS big endian") : QStringLiteral("MIPS little endian");
    case 20:
        return QStringLiteral("PowerPC");
    case 21:
        return BigEndian ? QStringLiteral("PowerPC64 big endian")
                         : QStringLiteral("PowerPC64 little endian");
    case 22:
        return QStringLiteral("IBM S/390");
    case 258:
        return QStringLiteral("LoongArch");
    default:
        return QString();
    }
}

void TElfFile::Clear()
{
    IsValidElfFile = false;
    Bits = 0;
    BigEndian = false;
    FileType = 0;
    Machine = 0;
    HasInterpreter = false;
    InfoStr.clear();
}

bool TElfFile::ReadFileInfo()
{
    Clear();
    // A missing name or something that is not a file is no error. The result is true with
    // IsValidElfFile false, the same as for a file that is not ELF.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return true;
    TBoundedReader reader;
    if (!reader.Open(FileName, MaxMemoryStreamSize))
        return false;
    QByteArray ident;
    if (!reader.ReadBytes(0, 16, ident) || !ident.startsWith("\x7F"
                                                             "ELF"))
        return true;
    // Class 1 or 2 picks the 32- or 64-bit header layout, and data 1 or 2 picks little or big byte
    // order. Any other value means the file is not read as ELF.
    const int elfClass = ident[4];
    const int data = ident[5];
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        return true;
    const bool is64 = elfClass == 2;
    const std::int64_t headerSize = is64 ? 64 : 52;
    QByteArray header;
    if (!reader.ReadBytes(0, headerSize, header))
        return true;
    const TElfBytes h{header, data == 2};
    const std::uint16_t type = static_cast<std::uint16_t>(h.Get(16, 2));
    const std::uint16_t machine = static_cast<std::uint16_t>(h.Get(18, 2));
    const std::uint64_t phoff = is64 ? h.Get(32, 8) : h.Get(28, 4);
    const std::uint64_t phentsize = h.Get(is64 ? 54 : 42, 2);
    const std::uint64_t phnum = h.Get(is64 ? 56 : 44, 2);
    // The table is rejected when its declared entry size is smaller than a program header of this
    // layout, or when it reaches past the file's end.
    const std::uint64_t minEntry = is64 ? 56 : 32;
    if (phnum > 0) {
        // Both factors are at most 16 bits, so the product fits; the offset is checked as a
        // whole against the file's size.
        if (phentsize < minEntry || phoff > static_cast<std::uint64_t>(reader.Size()) ||
            !reader.InFile(static_cast<std::int64_t>(phoff),
                           static_cast<std::int64_t>(phentsize * phnum)))
            return true;
    }
    bool interp = false;
    // Only the first 4 bytes of each entry, its type, are read. The scan stops at the first
    // interpreter entry.
    for (std::uint64_t i = 0; i < phnum && !interp; ++i) {
        QByteArray entry;
        if (!reader.ReadBytes(static_cast<std::int64_t>(phoff + i * phentsize), 4, entry))
            return true;
        interp = TElfBytes{entry, data == 2}.Get(0, 4) == PT_INTERP;
    }
    IsValidElfFile = true;
    Bits = is64 ? 64 : 32;
    BigEndian = data == 2;
    FileType = type;
    Machine = machine;
    HasInterpreter = interp;
    QStringList parts;
    // An ET_DYN file with an interpreter is a position-independent program, so it counts as
    // Executable; without one it is a Library. Example: a 64-bit little-endian file with machine
    // 62 and an interpreter gives "Executable / ELF64 / AMD64 (x64)".
    if (type == ET_EXEC || (type == ET_DYN && interp))
        parts << QStringLiteral("Executable");
    else if (type == ET_DYN)
        parts << QStringLiteral("Library");
    parts << (is64 ? QStringLiteral("ELF64") : QStringLiteral("ELF32"));
    const QString machineText = GetElfMachineDescription(machine, BigEndian, Bits);
    if (!machineText.isEmpty())
        parts << machineText;
    InfoStr = parts.join(QStringLiteral(" / "));
    return true;
}

} // namespace kelvara
