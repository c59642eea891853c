/*
 * Checks a clickable link label: its fonts, colours and cursor across enter, click, leave and
 * enable changes, what each kind of click opens, and the font setters. A fixture installs a
 * recording opener before each test and removes it afterwards, so every URL or file the label
 * would open lands in a string list instead. Helper methods send enter and leave events and click
 * at (2, 2), and Shown reads the palette's text colour back as a TColor.
 */
#include "components/LinkLabel.h"

#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Records each request in the fixture's list and reports success. It holds a reference, so the
// list must outlive the opener, as the fixture member does.
class LinkOpener : public platform::Opener
{
  public:
    explicit LinkOpener(QStringList &Log) : FLog(Log) {}
    bool OpenUrl(const QUrl &url) override
    {
        FLog << url.toString();
        return true;
    }
    bool ShowItem(const QString &fileName) override
    {
        FLog << QStringLiteral("show ") + fileName;
        return true;
    }

  private:
    QStringList &FLog;
};

class LinkLabel : public ::testing::Test
{
  protected:
    // Installed for each test so that clicks reach the recorder; TearDown clears it so that no
    // later test keeps an opener bound to this fixture's list.
    void SetUp() override { platform::SetOpener(std::make_unique<LinkOpener>(opened)); }
    void TearDown() override { platform::SetOpener(nullptr); }

    void Enter()
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&label, &e);
    }
    void Leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&label, &e);
    }
    void Click() { QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); }
    TColor Shown() const { return ToTColor(label.palette().color(QPalette::WindowText)); }

    QStringList opened;
    TQzpLinkLabel label{QStringLiteral("Some file")};
};

// Written in TColor order, with red in the lowest byte.
constexpr TColor LinkBlue = 0xFF0000, LinkPurple = 0x800080;

} // namespace

TEST_F(LinkLabel, FontsAndCursorFollowTheEvents)
{
    label.resize(80, 20);
    label.SetURL(QStringLiteral("https://example.org/"));
    int clicks = 0;
    label.OnClick = [&](TQzpLinkLabel *) { ++clicks; };
    // Before any hover, the link shows its normal font: not underlined, with a pointing-hand
    // cursor.
    EXPECT_EQ(Shown(), LinkBlue);
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

    Enter();
    EXPECT_EQ(Shown(), LinkBlue);
    EXPECT_TRUE(label.font().underline());
    // A click while hot fires OnClick, marks the label visited and switches it to the visited hot
    // font.
    Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(label.Visited());
    EXPECT_EQ(&label.ShownFont(), &label.FontVisitedHot());
    EXPECT_EQ(Shown(), LinkPurple);
    EXPECT_TRUE(label.font().underline());
    Leave();
    EXPECT_EQ(&label.ShownFont(), &label.FontVisitedNormal());
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/")});

    // SetEnabled(false) switches the link to its disabled font, grey text and an arrow cursor.
    // Hovering keeps that font, and a click still counts but opens nothing.
    label.SetEnabled(false);
    EXPECT_TRUE(label.isEnabled()); // the mouse keeps coming
    EXPECT_EQ(&label.ShownFont(), &label.FontDisabled());
    EXPECT_EQ(Shown(), ColorToRGB(clBtnShadow));
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    Enter();
    EXPECT_EQ(&label.ShownFont(), &label.FontDisabled());
    Click(); // OnClick fires, nothing opens
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(opened.size(), 1);

    // Visited while disabled changes no font; enabling picks it.
    label.SetVisited(false);
    EXPECT_EQ(&label.ShownFont(), &label.FontDisabled());
    label.SetEnabled(true);
    EXPECT_EQ(&label.ShownFont(), &label.FontNormal());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LinkLabel, WhatAClickOpens)
{
    label.resize(80, 20);
    int clicks = 0;
    label.OnClick = [&](TQzpLinkLabel *) { ++clicks; };
    Click(); // empty URL
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(label.Visited());
    EXPECT_TRUE(opened.isEmpty());

    // A local directory path is opened as a file URL.
    QTemporaryDir dir;
    label.SetURL(dir.path());
    Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path()).toString());
    // A press inside and a release outside is no click.
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(200, 2));
    EXPECT_EQ(clicks, 2);

    // With the action click type, a click triggers the label's QAction instead of opening the URL.
    // With no action set, a click leaves the label unvisited.
    QAction action;
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    label.SetVisited(false);
    label.SetClickActionType(catExecuteAction);
    Click(); // no action yet
    EXPECT_FALSE(label.Visited());
    label.SetAction(&action);
    Click();
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(label.Visited());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LinkLabel, FontSettersShowAtOnce)
{
    // The first colour becomes the normal font's, the fourth the visited normal font's and the
    // fifth the visited hot font's.
    SetLinkLabelFontColors(&label, 0x0000AA, 0x0000BB, 0x0000CC, 0x0000DD, 0x0000EE);
    EXPECT_EQ(Shown(), 0x0000AAu);
    EXPECT_EQ(label.FontVisitedHot().Color(), 0x0000EEu);
    label.SetVisited(true);
    EXPECT_EQ(Shown(), 0x0000DDu);
    // Changing a font's colour in place updates the shown colour without any further setter call.
    label.FontVisitedNormal().SetColor(0x000011);
    EXPECT_EQ(Shown(), 0x000011u);
    // Applies one name and size to the fonts; the checks below cover the shown, hot and disabled
    // fonts.
    SetLinkLabelFonts(&label, QStringLiteral("DejaVu Sans"), 15);
    EXPECT_EQ(label.font().pointSize(), 15);
    EXPECT_EQ(label.FontHot().Size(), 15);
    EXPECT_EQ(label.FontDisabled().Name(), QStringLiteral("DejaVu Sans"));
}
