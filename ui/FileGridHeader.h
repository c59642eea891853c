#pragma once
// The file grid's header row: 22 pixels high, sections that can be moved and clicked for a
// sort, and a context menu of the columns (the grid opens it). A caption too long for its
// section ends in an ellipsis, and the sorted column carries the program's own sort mark, so
// its meaning does not depend on the style: pointing up for ascending, down for descending.
#include <QHeaderView>

namespace kelvara
{

class TGridHeader : public QHeaderView
{
    Q_OBJECT
  public:
    explicit TGridHeader(QWidget *parent = nullptr);
    // After the view has taken the header: a table view turns the mark off when it does.
    void ShowSortMark();

    // The width the sort mark takes at the right of its section, with its margins.
    static constexpr int SortMarkRoom = 13;
    // The caption as painted in a section of the given width.
    QString ElidedCaption(int logicalIndex, int sectionWidth) const;

  protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

  private:
    bool HasSortMark(int logicalIndex) const;
    // Elides the caption at its end where the section is too narrow.
    void FitCaption(QStyleOptionHeader &opt, int logicalIndex, int sectionWidth) const;
};

} // namespace kelvara
