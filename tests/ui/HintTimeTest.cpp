#include "ui/HintTime.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kelvara;

// Every hint stays the program's time; a widget with a time of its own keeps it.
TEST(HintTime, HintsStayTheProgramsTime)
{
    InstallHintTime();
    InstallHintTime(); // once only
    QWidget plain, own;
    own.setToolTipDuration(500);
    for (QWidget *w : {&plain, &own}) {
        w->setToolTip(QStringLiteral("A hint"));
        w->resize(50, 20);
        w->show();
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &event);
        EXPECT_TRUE(QToolTip::isVisible());
        QToolTip::hideText();
    }
    EXPECT_EQ(plain.toolTipDuration(), HintHidePause);
    EXPECT_EQ(HintHidePause, 10000);
    EXPECT_EQ(own.toolTipDuration(), 500);
}
