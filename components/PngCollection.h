#pragma once
// A small list of pictures that the markup label draws by index.

#include <QImage>
#include <QObject>

#include <vector>

namespace kelvara
{

// A QObject, so that a label holding it through a QPointer forgets it when it is freed.
class TVwPngCollection : public QObject
{
    Q_OBJECT

  public:
    explicit TVwPngCollection(QObject *parent = nullptr);

    int Count() const { return int(Items.size()); }
    // The picture at Index; a null image outside 0..Count-1.
    QImage Image(int Index) const;
    void Add(const QImage &Image);
    void Clear();

  private:
    std::vector<QImage> Items;
};

} // namespace kelvara
