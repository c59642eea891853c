// The windows' push buttons are the pack's PNG buttons, and the audio panel's Info button its
// speed button.
#include "components/Panel.h"
#include "components/PngButton.h"
#include "components/SpeedButton.h"
#include "platform/Shell.h"
#include "tests/support/Pixels.h"
#include "ui/Errors.h"
#include "ui/Main.h"
#include "ui/Progress.h"
#include "ui/StyleAppliers.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// Records each URL it is asked to open instead of opening it, and reports success. ShowItem does
// nothing and also reports success.
class ButtonsOpener : public platform::Opener
{
  public:
    // The list belongs to the test and must outlive the opener while it is installed.
    QList<QUrl> *opened;
    explicit ButtonsOpener(QList<QUrl> *list) : opened(list) {}
    bool OpenUrl(const QUrl &url) override
    {
        opened->append(url);
        return true;
    }
    bool ShowItem(const QString &) override { return true; }
};

// What one look is made of: the colours and fonts of every state.
QStringList ButtonLook(const TQzpButtonAppearance &a)
{
    // Flattens a look into strings, so two buttons compare with a single EXPECT_EQ and any
    // difference prints readably.
    QStringList look{QString::number(a.BorderWhenDefault().Color()),
                     QString::number(a.ShowCaption())};
    for (const TQzpItemStateParams *s :
         {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()})
        look << QString::number(s->Color()) << QString::number(s->Border().Color())
             << s->Font().Name() << QString::number(s->Font().Size())
             << QString::number(s->UpperGradient().ColorFrom());
    return look;
}

void SaveButtonRender(QWidget &w, const QString &name)
{
    // Pictures are only written when the environment variable names a folder; otherwise the grab
    // is skipped entirely.
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        w.grab().save(qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/' + name);
}

} // namespace

TEST(WindowButtons, ErrorWindowButtonsDrawTheDefaultLookAndRunTheirActions)
{
    // Under Windows the buttons copy the main window's template (the pack's defaults in
    // "Segoe UI" 8); a style with a look of its own gives its colour map, and Windows brings
    // the template's look back.
    TQzpPngButton designed;
    SetPngButtonFonts(&designed, QStringLiteral("Segoe UI"), 8);
    // The template is global state, so it is cleared again further down before the test ends.
    SetPngButtonTemplate(&designed);
    TFormErrors w;
    w.resize(640, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Checks each of the three buttons by its pixels: the corner pixel is the border grey 112 and
    // the pixel inside it the face grey 243. It also checks the font family and size taken from
    // the template.
    const auto expectDesignedLook = [&] {
        for (TQzpPngButton *b : {w.btnClearLog, w.btnSaveLog, w.btnClose}) {
            const QImage image = RenderWidget(*b);
            EXPECT_EQ(PixelAt(image, 0, 0), GrayColor(112)) << b->objectName().toStdString();
            EXPECT_EQ(PixelAt(image, 1, 1), GrayColor(243)) << b->objectName().toStdString();
            EXPECT_EQ(b->font().family(), QStringLiteral("Segoe UI"));
            EXPECT_EQ(b->Appearance().Normal().Font().Size(), 8);
        }
        EXPECT_TRUE(w.pnBottom->Appearance().DrawBorder());
    };
    expectDesignedLook();
    // A style with a look of its own replaces the template: the button gets the Auric colour map
    // and custom drawing, its inner pixel changes, and the bottom panel loses its border.
    w.SetStyleColors(QStringLiteral("Auric Mod"));
    EXPECT_EQ(w.btnClose->ColorMapType(), cmtVclAuric);
    EXPECT_FALSE(w.btnClose->Appearance().DefaultDrawing());
    EXPECT_NE(PixelAt(RenderWidget(*w.btnClose), 1, 1), GrayColor(243));
    EXPECT_FALSE(w.pnBottom->Appearance().DrawBorder());
    // The lower-case "windows" still counts as the Windows style and brings the template's look
    // back.
    w.SetStyleColors(QStringLiteral("windows"));
    expectDesignedLook();

    // Without a template the Windows style leaves the system look.
    SetPngButtonTemplate(nullptr);
    // With no template set, the Windows style falls back to the default drawing.
    w.SetStyleColors(QStringLiteral("Windows"));
    EXPECT_TRUE(w.btnClose->Appearance().DefaultDrawing());

    w.AppendLines({QStringLiteral("an entry")});
    SaveButtonRender(w, QStringLiteral("errors.png"));
    // Clear empties the log lines that AppendLines added just before.
    QTest::mouseClick(w.btnClearLog, Qt::LeftButton);
    EXPECT_TRUE(w.LogLines().isEmpty());
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(WindowButtons, AbortButtonFollowsItsAction)
{
    TFormProgress form;
    // The button is bound to the action, and its caption follows the action's text with an
    // accelerator added: SetAbortText("Abort") gives "&Abort".
    EXPECT_EQ(form.btnAbort->Action(), form.actAbort);
    EXPECT_EQ(form.btnAbort->text(), QStringLiteral("&Close"));
    form.SetAbortText(QStringLiteral("Abort"));
    EXPECT_EQ(form.btnAbort->text(), QStringLiteral("&Abort"));
    EXPECT_EQ(form.btnAbort->Appearance().Hot().Font().Name(), QStringLiteral("Segoe UI"));
    form.show();
    SaveButtonRender(form, QStringLiteral("progress.png"));
}

TEST(WindowButtons, MainWindowTagButtonsAndInfo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormMain form(dir.path());
    // The tag panel is expanded so its buttons get a size and can be rendered.
    form.fpTag->SetExpanded(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_TRUE(form.btnT->isHidden());
    EXPECT_FALSE(form.btnT->Appearance().DefaultDrawing());
    // The glyph-only buttons keep empty texts, also when their actions change, and their
    // actions' hints.
    form.actTagCopy->setEnabled(!form.actTagCopy->isEnabled());
    for (TQzpPngButton *b :
         {form.btnTagCopy, form.btnTagPaste, form.btnTagClear, form.btnEditOutputDirList}) {
        EXPECT_FALSE(b->PngImage().isNull());
        EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    EXPECT_EQ(ButtonLook(form.btnTagPaste->Appearance()),
              ButtonLook(form.btnTagCopy->Appearance()));
    EXPECT_EQ(form.btnTagCopy->Appearance().Normal().Font().Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(form.btnBrowseOutDir->text(), QStringLiteral("..."));
    EXPECT_EQ(form.btnTagFileName->text(), QStringLiteral("<-FN"));

    // The copy button shows its glyph's ink and no text: an empty button has only face,
    // gradient and border greys.
    TQzpPngButton *copy = form.btnTagCopy;
    // The button is enabled before rendering so its glyph is drawn in its enabled state.
    copy->setEnabled(true);
    const QImage image = RenderWidget(*copy);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = PixelAt(image, x, y);
            // The bytes are read as in TColor, red low and blue in bits 16 to 23. A pixel with red
            // 0x60 and blue 0x90 counts, since 0x90 - 0x60 = 48 is above 30, while a grey pixel
            // never does.
            const int r = c & 0xFF, b = c >> 16 & 0xFF;
            coloured += b - r > 30; // the blue-grey ink of the sheets
        }
    EXPECT_GT(coloured, 10);
    SaveButtonRender(form, QStringLiteral("main.png"));
    SaveButtonRender(*form.fpOutput, QStringLiteral("output.png"));
    SaveButtonRender(*form.fpAudio, QStringLiteral("audio.png"));

    const QString info = QStringLiteral("Info");
    TQzpBasicSpeedButton *sb = form.sbtnAudioBitrateInfo;
    // The width is 4 pixels, plus the caption's advance in the button's font, plus 12. A 20-pixel
    // caption gives 36.
    EXPECT_EQ(sb->width(), 4 + QFontMetrics(sb->font()).horizontalAdvance(info) + 12);

    // An empty file is enough: the button only needs the configured path to exist.
    QFile list(dir.filePath(QStringLiteral("bitrates.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.close();
    const QString saved = AppParams.AudioBitratesFile;
    AppParams.AudioBitratesFile = list.fileName();
    QList<QUrl> opened;
    // The recording opener is swapped in for the click only; the previous one is put back before
    // any assertion can end the test.
    auto previous = platform::SetOpener(std::make_unique<ButtonsOpener>(&opened));
    // The click lands at (5, 5), inside the button.
    QTest::mouseClick(sb, Qt::LeftButton, {}, QPoint(5, 5));
    platform::SetOpener(std::move(previous));
    AppParams.AudioBitratesFile = saved;
    ASSERT_EQ(opened.size(), 1);
    // The button opens the bitrate list as a local file URL.
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(list.fileName()));
}
