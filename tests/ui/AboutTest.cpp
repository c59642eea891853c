/*
 * Tests the About window: filling its template, turning a language file's donation text into plain
 * text, where each link leads, the order of its coloured bands, closing it by key, and the tool
 * versions it shows. The tests share the global AppStrings and AppParams. The fixture resets the
 * language to English before and after each test, and the version test puts back the two tool
 * paths it changes. Link clicks go to a recording opener installed with platform::SetOpener, so
 * the test can read the addresses that would have been opened.
 */
#include "ui/About.h"

#include "components/HTMLText2.h"
#include "components/HTMLText2Tokens.h"
#include "engine/AppStrings.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "platform/Shell.h"
#include "tests/support/Openers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Resets to English in SetUp and TearDown because one test writes into AppStrings.About.Donation,
// and later tests must see the shipped text again.
class About : public ::testing::Test
{
  protected:
    void SetUp() override { AppStrings.SetEN(); }
    void TearDown() override { AppStrings.SetEN(); }
};

// Counts only opening tokens of Kind, since closing tags are skipped. For example, "<a:x>y</a>"
// counts as one link, not two.
int countTokens(const QString &Markup, TTokenKind Kind)
{
    int n = 0;
    for (const TToken &t : ReadTokens(Markup))
        n += t.Kind == Kind && !t.TagClose;
    return n;
}

} // namespace

// Traced: "%app_url%" becomes U even though it is lowercase, because the home page name matches in
// any case. "%App_Name%" stays, because other names match only as written. The value of APP_NAME,
// "%APP_DATE%", is not filled again, because text that has been filled in is not scanned a second
// time.
TEST(AboutPlaceholders, OnePassFillsEachNameOnceAndTheHomePageEverywhere)
{
    const QMap<QString, QString> values{
        {"APP_URL", "U"}, {"APP_NAME", "%APP_DATE%"}, {"APP_DATE", "D"}};
    EXPECT_EQ(FillPlaceholders("%app_url% %APP_NAME% %App_Name% %APP_URL% %APP_DATE%", values),
              "U %APP_DATE% %App_Name% U D");
    // Lone and unknown signs stay; the closing sign of an unknown name may open a known one.
    EXPECT_EQ(FillPlaceholders("50% %X%APP_DATE% %", values), "50% %XD %");
}

// After construction no %NAME% is left in the text. SetLang fills again from the design text
// (httText), not from the filled one, so calling it again gives exactly the same text.
TEST_F(About, TheTemplateIsFilledEveryTimeFromItsDesign)
{
    TFormAbout form;
    const QString first = form.htt->Text();
    EXPECT_FALSE(first.contains(QRegularExpression("%[A-Za-z_]+%"))) << first.toStdString();
    EXPECT_TRUE(first.contains("Version 1.5  64-bit") || first.contains("Version 1.5  32-bit"));
    EXPECT_TRUE(first.contains("N-100739-gda607832b5"));
    EXPECT_TRUE(first.contains("20.09.0.0"));
    EXPECT_TRUE(first.contains("TagLib ")) << "the credits name what the build uses";
    // Fails only when the design text has newlines but no "\r\n" at all.
    EXPECT_FALSE(form.httText.contains("\n") && !form.httText.contains("\r\n"));
    form.SetLang();
    EXPECT_EQ(form.htt->Text(), first);
    EXPECT_EQ(form.windowTitle(), AppStrings.About.Caption);
    // After the window is shown at its design size, the whole text fits within the viewer's
    // height.
    EXPECT_EQ(form.size(), QSize(698, 589));
    form.show();
    QApplication::processEvents();
    EXPECT_LE(form.htt->TextHeight(), form.htt->height());
}

TEST_F(About, ALanguageFilesDonationTextStaysText)
{
    QList<QUrl> opened;
    // SetOpener returns the opener that was there before; it is put back at the end of the test.
    // While the recorder is installed, each opened address is appended to opened.
    auto previous = platform::SetOpener(std::make_unique<test::TUrlRecorder>(opened));
    TFormAbout plain;
    // The baseline is the number of links in the shipped text, which must be at least five, so the
    // count can be compared after the donation text changes.
    const int links = countTokens(plain.htt->Text(), ttLink);
    ASSERT_GE(links, 5);
    // The donation text looks like a file link plus an image. If the form parsed it as markup, the
    // link count would rise by one and the image count would be one.
    const QString donation = QStringLiteral("<a:file:///etc/passwd>x</a> & <img:/etc/hosts>");
    AppStrings.About.Donation = donation;
    TFormAbout form;
    form.resize(698, 589);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(countTokens(form.htt->Text(), ttLink), links);
    EXPECT_EQ(countTokens(form.htt->Text(), ttImage), 0);
    bool shown = false;
    // The donation text shows up unparsed, as the text of one of the links.
    for (const TVHLinkData &link : form.htt->LinkData())
        shown = shown || link.Text == donation;
    EXPECT_TRUE(shown);

    // Every link, clicked, asks for an https address.
    std::set<int> clicked;
    // Each link is clicked once, at the middle of one of its words. Space words and the words of a
    // link already clicked are skipped. The x position adds the viewer's left internal margin to
    // the word's centre, while y uses the centre as it is.
    for (const TVHWord &word : form.htt->Words()) {
        if (!word.Link || word.Space || clicked.count(word.LinkID))
            continue;
        clicked.insert(word.LinkID);
        const QPoint at(form.htt->InternalMargins().Left() + (word.Rect.Left + word.Rect.Right) / 2,
                        (word.Rect.Top + word.Rect.Bottom) / 2);
        QTest::mouseMove(form.htt, at);
        QTest::mouseClick(form.htt, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Every link got exactly one click, and each click opened exactly one address.
    EXPECT_EQ(int(clicked.size()), links);
    ASSERT_EQ(opened.size(), links);
    for (const QUrl &url : opened)
        EXPECT_EQ(url.scheme(), "https") << url.toString().toStdString();
    platform::SetOpener(std::move(previous));
}

TEST_F(About, TheBandsAppearInTheirOrder)
{
    TFormAbout form;
    form.show();
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(out)).filePath("about.png"));
    // Down the column x = 8: the window, the border, then each band's line before its colour.
    const QRgb expected[] = {
        qRgb(88, 141, 103),     qRgb(63, 63, 63),       qRgb(0xFD, 0xF4, 0xB7),
        qRgb(0x9E, 0xD9, 0xFC), qRgb(0xC8, 0xE9, 0xFD), qRgb(0xDD, 0xB9, 0xDD),
        qRgb(0xEE, 0xDB, 0xEE), qRgb(0xA9, 0xD3, 0xBA), qRgb(0xD2, 0xE8, 0xDA)};
    // Walks down column x = 8 and moves to the next expected colour each time a pixel's RGB (alpha
    // masked off) matches it. Rows in between are ignored, so only the order of the colours is
    // checked, not their positions.
    std::size_t next = 0;
    for (int y = 0; y < shot.height() && next < std::size(expected); ++y)
        if ((shot.pixel(8, y) & 0xFFFFFF) == (expected[next] & 0xFFFFFF))
            ++next;
    EXPECT_EQ(next, std::size(expected));
}

TEST_F(About, EscAndTheOpeningKeyCloseIt)
{
    const QKeySequence aboutKey(Qt::SHIFT | Qt::CTRL | Qt::Key_F1);
    // A fresh form, given Shift+Ctrl+F1 as its opening key, is used for each key. Either key must
    // hide the form.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), aboutKey}) {
        TFormAbout form(nullptr, aboutKey);
        form.show();
        QApplication::setActiveWindow(&form);
        // The window must be active before the key is sent; the test stops here if it never
        // becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keySequence(&form, key);
        EXPECT_FALSE(form.isVisible()) << key.toString().toStdString();
    }
}

// The encoder and the media library in use give the versions shown; where a tool reports none,
// the expected build stands.
TEST_F(About, TheVersionsAreThoseTheToolsInUseReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fake tool whose output is a "ffmpeg version" line followed by one other line. The form
    // should show the token that follows "version".
    const QString tool = dir.filePath("ffmpeg");
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "echo 'ffmpeg version 7.1-kelvara-test Copyright (c) 2000-2026 the developers'\n"
                "echo 'built with gcc'\n");
        // The owner execute bit lets the script be run as a program.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    const QString savedTool = AppParams.ffmpeg, savedLibrary = AppParams.MediaInfoDll;
    AppParams.ffmpeg = tool;
    // A library path that does not exist, so the media library keeps its expected version.
    AppParams.MediaInfoDll = dir.filePath("libmediainfo.so.0"); // not there

    TFormAbout form;
    // Right after construction the expected build is shown. The tool's own answer replaces it only
    // after the window is shown and events have run.
    EXPECT_TRUE(form.htt->Text().contains("N-100739-gda607832b5"));
    form.show();
    QApplication::processEvents();
    const QString shown = form.htt->Text();
    EXPECT_TRUE(shown.contains("7.1-kelvara-test")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("N-100739-gda607832b5"));
    EXPECT_TRUE(shown.contains("20.09.0.0"));
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty())
        form.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("about-versions.png"));

    // A tool that fails or prints no version line leaves the expected build.
    for (const TToolOutput &answer :
         {TToolOutput{{"ffmpeg version 9"}, 1}, TToolOutput{{"Usage: ffmpeg [options]"}, 0}})
        EXPECT_EQ(
            FoundToolVersions([&](const QString &, const QStringList &) { return answer; }).FFmpeg,
            "N-100739-gda607832b5");

    // The system's media library answers for itself.
    AppParams.MediaInfoDll.clear();
    // The version is checked only when a system library is found, so machines without one still
    // pass this test.
    GetMediaInfoDll(AppParams);
    if (!AppParams.MediaInfoDll.isEmpty()) {
        EXPECT_NE(FoundToolVersions().MediaInfo, "20.09.0.0")
            << AppParams.MediaInfoDll.toStdString();
    }
    AppParams.ffmpeg = savedTool;
    AppParams.MediaInfoDll = savedLibrary;
}
