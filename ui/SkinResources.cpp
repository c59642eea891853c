/*
 * Turns a compressed skin container into its text lines: the stream's whole content is copied into
 * a memory buffer, unpacked in place there, and then read line by line as UTF-8.
 */
#include "ui/SkinResources.h"

#include "foundation/ZlibUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>

namespace kelvara
{

std::optional<QStringList> LoadSkinFromStream(QIODevice &Stream)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Reading always starts at position 0, whatever the stream's position was before.
    Stream.seek(0);
    buffer.write(Stream.readAll());
    if (SzlDecodeStreamInPlace(buffer) != SzlOk)
        return std::nullopt;
    QStringList lines;
    QTextStream text(buffer.data());
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd())
        lines << text.readLine();
    return lines;
}

std::optional<QStringList> LoadSkinFromResource(const QString &Name)
{
    QFile resource(QStringLiteral(":/skins/") + Name);
    if (Name.isEmpty() || !resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LoadSkinFromStream(resource);
}

} // namespace kelvara
