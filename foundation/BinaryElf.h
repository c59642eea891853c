#pragma once
// The ELF header and program-header table of a Linux executable or library: enough to say
// its word size, kind and machine in the tools report.

#include <QString>
#include <cstdint>

namespace kelvara
{

class TElfFile
{
  public:
    // Clears everything, then reads FileName. A missing, short or malformed file leaves
    // IsValidElfFile false. False only when an existing file cannot be opened or read.
    bool ReadFileInfo();

    QString FileName;
    std::int32_t MaxMemoryStreamSize = 104857600;

    bool IsValidElfFile = false;
    std::uint8_t Bits = 0; // 32 or 64
    bool BigEndian = false;
    std::uint16_t FileType = 0; // e_type
    std::uint16_t Machine = 0;  // e_machine
    bool HasInterpreter = false;
    QString InfoStr; // kind, variant and machine, the non-empty ones joined by " / "

  private:
    void Clear();
};

// The machine's description: the PE table's text where both formats share the machine, a
// plain name for the other Debian architectures, else empty.
QString GetElfMachineDescription(std::uint16_t Machine, bool BigEndian, std::uint8_t Bits);

} // namespace kelvara
