#include "ui/Main.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

class MainPanels : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

bool SendWheel(QWidget *W, int Delta)
{
    const QPointF at(W->width() / 2, W->height() / 2);
    QWheelEvent e(at, W->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &e);
    return e.isAccepted();
}

} // namespace

TEST_F(MainPanels, HeaderClickExpandsToTheFullHeightAndStatesRoundTrip)
{
    {
        TFormMain form(dir.path());
        TQZNxFlipPanel *panel = form.fpAdditional;
        ASSERT_FALSE(panel->Expanded());
        EXPECT_EQ(panel->Height(), 24);
        const int full = panel->FullHeight();
        EXPECT_GT(full, 24 + panel->Body()->sizeHint().height() - 1);
        int changes = 0;
        const auto designed = panel->OnChange;
        panel->OnChange = [&](TQZNxFlipPanel *Sender) {
            ++changes;
            designed(Sender);
        };
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
        EXPECT_TRUE(panel->Expanded());
        EXPECT_EQ(panel->Height(), full);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(form.fpTemplate->isHidden());

        form.fpOutput->SetExpanded(false);
        form.fpAudio->SetExpanded(false);
        form.fpTag->SetExpanded(true);
        form.close();
        ASSERT_TRUE(form.IsClosed());
    }
    TFormMain form(dir.path());
    EXPECT_FALSE(form.fpOutput->Expanded());
    EXPECT_TRUE(form.fpProfile->Expanded());
    EXPECT_FALSE(form.fpAudio->Expanded());
    EXPECT_TRUE(form.fpAdditional->Expanded());
    EXPECT_TRUE(form.fpTag->Expanded());
    EXPECT_EQ(form.fpOutput->Height(), 24);
    EXPECT_GT(form.fpAdditional->Height(), 24);
}

TEST_F(MainPanels, VolumeTrackBarKeepsTheWheelFromTheColumn)
{
    TFormMain form(dir.path());
    EXPECT_EQ(form.tbAudioVolume->Min(), 1.0);
    EXPECT_EQ(form.tbAudioVolume->Max(), 300.0);
    EXPECT_FALSE(form.tbAudioVolume->TickMarks());
    EXPECT_EQ(form.lblAudioVolume->text(), "1.00x");
    EXPECT_EQ(form.lblAudioVolumeInfo->text(), "Volume:");
    form.tbAudioVolume->SetPosition(150);
    EXPECT_EQ(form.lblAudioVolume->text(), "1.50x");

    form.fpAdditional->SetExpanded(true);
    form.resize(600, 340);
    form.show();
    QApplication::processEvents();
    auto *column = form.tbAudioVolume->parentWidget();
    while (column && !qobject_cast<QScrollArea *>(column))
        column = column->parentWidget();
    ASSERT_TRUE(column);
    QScrollBar *bar = static_cast<QScrollArea *>(column)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(10);
    EXPECT_TRUE(SendWheel(form.tbAudioVolume, -120));
    EXPECT_EQ(form.tbAudioVolume->Position(), 150.0);
    EXPECT_EQ(bar->value(), 10);
    // Elsewhere in the column the wheel scrolls.
    SendWheel(static_cast<QScrollArea *>(column)->viewport(), -120);
    EXPECT_NE(bar->value(), 10);
}
