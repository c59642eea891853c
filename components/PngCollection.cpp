/*
 * Keeps pictures in insertion order for drawing by index; an out-of-range index yields a null
 * image, never an exception.
 */
#include "components/PngCollection.h"

namespace kelvara
{

TVwPngCollection::TVwPngCollection(QObject *parent) : QObject(parent) {}

QImage TVwPngCollection::Image(int Index) const
{
    return Index >= 0 && Index < Count() ? Items[std::size_t(Index)] : QImage();
}

void TVwPngCollection::Add(const QImage &Image)
{
    Items.push_back(Image);
}

void TVwPngCollection::Clear()
{
    Items.clear();
}

} // namespace kelvara
