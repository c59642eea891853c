// Build tool: packs a text file into the program's resource container (plain zlib payload, no
// scrambling), so the skins built into the program are read by the same reader as any other
// container.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input output\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        return 1;
    packed.resize(size);

    // The 47-byte header: bytes 25..32 the payload size (little-endian), 42..45 the two
    // variable fields' lengths (none here), 46 the scramble flag (0: plain zlib data).
    std::vector<unsigned char> header(47, 0);
    const std::uint64_t payload = packed.size();
    for (int i = 0; i < 8; ++i)
        header[25 + i] = static_cast<unsigned char>(payload >> (8 * i));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(header.data()),
              static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char *>(packed.data()),
              static_cast<std::streamsize>(packed.size()));
    return out ? 0 : 1;
}
