#pragma once
// The Metadata panel's picture of the tag library that writes the outputs' tags: its hint names
// the library and its version with its web address, and a click opens that address.
#include <QWidget>
#include <functional>

namespace kelvara
{

// "TagLib 1.13.0 - https://taglib.org/": the library, the version built against, the address.
QString TagLibraryHint(const QString &Address);

class TTagLibraryPicture : public QWidget
{
  public:
    explicit TTagLibraryPicture(QWidget *Parent = nullptr);
    // Sets the hint for Address; OnClick runs on a left click.
    void SetAddress(const QString &Address);
    std::function<void()> OnClick;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override; // Space or Enter: as a click
};

} // namespace kelvara
