/*
 * Paints a fixed 22-pixel strip that lines up with the view's header sections. From bottom to top
 * it draws the background, an optional tint under the numeric sum columns, and bold centred
 * captions from Texts. It adds separators and a border when their colours are not clNone. Each
 * resize, move and horizontal scroll repaints it, so the captions follow their sections.
 */
#include "ui/FileGridFooter.h"

#include "components/Canvas.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace kelvara
{

TGridFooter::TGridFooter(QTableView *view, QWidget *parent) : QWidget(parent), FView(view)
{
    setFixedHeight(22);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
    const QHeaderView *h = FView->horizontalHeader();
    // Shifts by the vertical header's width so the footer's sections sit under the grid's columns,
    // not under the row header.
    const int x0 = FView->verticalHeader()->isVisible() ? FView->verticalHeader()->width() : 0;
    if (NumberColor != clNone)
        for (int col :
             {colNo, colActive, colSize, colDuration, colAudioStreamSize, colAudioBitrate})
            if (!h->isSectionHidden(col))
                p.fillRect(x0 + FView->frameWidth() + h->sectionViewportPosition(col), 0,
                           h->sectionSize(col), height(), ToQColor(NumberColor));
    QFont f = FView->font(); // the grid's own font, as the cells above the sums
    f.setBold(true);
    p.setFont(f);
    for (int col = 0; col < GridColumnCount; ++col) {
        if (h->isSectionHidden(col) || Texts[std::size_t(col)].isEmpty())
            continue;
        // sectionViewportPosition already accounts for scrolling and moved sections, so logical
        // column numbers can be used.
        const QRect r(x0 + FView->frameWidth() + h->sectionViewportPosition(col), 0,
                      h->sectionSize(col), height());
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, Texts[std::size_t(col)]);
    }
    if (SplitterColor != clNone) {
        p.setPen(ToQColor(SplitterColor));
        for (int col = 0; col < GridColumnCount; ++col)
            if (!h->isSectionHidden(col)) {
                // Minus one puts the line on the section's last pixel, where the header's own
                // divider lies.
                const int x = x0 + FView->frameWidth() + h->sectionViewportPosition(col) +
                              h->sectionSize(col) - 1;
                p.drawLine(x, 1, x, height() - 2);
            }
    }
    if (BorderColor != clNone) {
        p.setPen(ToQColor(BorderColor));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace kelvara
