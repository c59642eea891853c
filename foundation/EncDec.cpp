/*
 * Descrambles a payload whose first 52 bytes are a key header. DecodeStream reads that header from
 * the input's start, takes the mode byte, then reads the data behind it in 32768-byte blocks.
 * descrambleBlock changes each block with indexes counted from the block's own start. Every block
 * is written whole, zero-padded, and the output is cut back to the data size at the end. After
 * each block, progress goes to PercentComplete and DecProc, and Aborted can end the loop. The
 * one-argument overload copies the whole stream into memory and decodes that copy back into the
 * stream.
 */
#include "foundation/EncDec.h"

#include "foundation/Math.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>

#include <array>

namespace kelvara
{
namespace
{

using Key = std::array<quint8, DecKeyHeaderSize>;

void descrambleBlock(char *data, qint64 size, const Key &key, quint8 mode)
{
    if (mode == 0)
        return;
    for (qint64 i = 0; i < size; ++i) {
        quint8 b = static_cast<quint8>(data[i]);
        b = static_cast<quint8>(b - (i % 2 == 0 ? key[11] : key[23]) - (i % 256));
        // Index 0 is divisible by every modulus, so the corrections skip it.
        if (mode == 2 && i > 0) {
            if (i % 3 == 0)
                b = static_cast<quint8>(b - key[7]);
            if (i % 5 == 0)
                b = static_cast<quint8>(b + key[13] + key[31]);
            if (i % 7 == 0)
                b = static_cast<quint8>(b - key[19] + key[41]);
            if (i % 11 == 0)
                b = static_cast<quint8>(b + key[47]);
        }
        data[i] = static_cast<char>(b);
    }
}

} // namespace

TDec::TDec() = default;
TDec::~TDec() = default;

bool TDec::DecodeStream(QIODevice &InputStream, QIODevice &OutputStream)
{
    const qint64 inputSize = InputStream.size();
    if (inputSize < DecKeyHeaderSize)
        return false;

    Key key{};
    const qint64 savedPos = InputStream.pos();
    if (!InputStream.seek(0) || InputStream.read(reinterpret_cast<char *>(key.data()),
                                                 DecKeyHeaderSize) != DecKeyHeaderSize) {
        InputStream.seek(savedPos);
        return false;
    }
    InputStream.seek(savedPos);
    InputStream.seek(DecKeyHeaderSize);

    const quint8 mode = key[DecModeOffset];
    const qint64 dataSize = inputSize - DecKeyHeaderSize;
    // 70000 data bytes give blockCount 2, but three blocks are read (32768, 32768, 4464), so the
    // percent runs 50, 100, 150 and is clamped to 100.
    qint64 blockCount = dataSize / DecBlockSize;
    if (blockCount == 0)
        blockCount = 1;

    if (!SetStreamSize(OutputStream, 0))
        return false;
    QByteArray block(DecBlockSize, '\0');
    qint64 blocksDone = 0;
    for (;;) {
        block.fill('\0');
        qint64 got = InputStream.read(block.data(), DecBlockSize);
        if (got < 0)
            got = 0;
        descrambleBlock(block.data(), got, key, mode);
        // Whole blocks, the short last one padded; the padding is cut off at the end.
        OutputStream.write(block);
        ++blocksDone;
        const qint64 percent = RoundHalfEven(static_cast<double>(blocksDone) * 100.0 /
                                             static_cast<double>(blockCount));
        PercentComplete = static_cast<qint32>(percent > 100 ? 100 : percent);
        if (DecProc && !DecProc(PercentComplete))
            Aborted = true;
        // Aborted is not cleared by this method, so if it is already set the loop stops after the
        // first block.
        if (Aborted)
            return false;
        // A full block is followed by another read, so data filling its last block exactly ends
        // with an all-zero block, which the final resize removes.
        if (got < DecBlockSize)
            break;
    }

    if (OutputStream.size() < dataSize)
        return false;
    return SetStreamSize(OutputStream, dataSize);
}

bool TDec::DecodeStream(QIODevice &Stream)
{
    if (Stream.size() < DecKeyHeaderSize)
        return false;
    if (!Stream.seek(0))
        return false;
    // The copy is needed because resizing the output to 0 empties the very device being read.
    QByteArray copy = Stream.readAll();
    QBuffer temp(&copy);
    temp.open(QIODevice::ReadOnly);
    return DecodeStream(temp, Stream);
}

bool SetStreamSize(QIODevice &Stream, qint64 Size)
{
    if (Size < 0)
        return false;
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        buffer->buffer().resize(Size);
        return buffer->seek(Size);
    }
    if (auto *file = qobject_cast<QFileDevice *>(&Stream))
        return file->resize(Size) && file->seek(Size);
    return false;
}

} // namespace kelvara
