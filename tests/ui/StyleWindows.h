#pragma once
// The windows as the style suites start and read them: the ten styles, a start of the program
// in one of them with three rows in the grid, a control's picture as the window shows it, and
// a switch of style as the user makes it.
#include "ui/FileGrid.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kelvara::test
{

inline const char *const TenStyles[] = {
    "Windows",          "Auric Mod", "Carbon", "Charcoal Dark Slate Mod", "Cobalt XEMedia",
    "Iceberg Classico", "Luna Mod",  "Silver", "Slate Classico Mod",      "TabletDark"};

// The widget as it is drawn once pending events are handled.
inline QImage Shot(QWidget &w)
{
    QApplication::processEvents();
    return w.grab().toImage();
}

// The control as the window shows it, on the ground its parents paint, scrolled into view
// again where Tab scrolled a column on.
inline QImage InWindow(QWidget &form, QWidget &w)
{
    for (QWidget *p = w.parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p))
            scroll->ensureWidgetVisible(&w, 0, 0);
    QApplication::processEvents();
    return form.grab(QRect(w.mapTo(&form, QPoint(0, 0)), w.size())).toImage();
}

// A switch as the user makes it: the style picked in the options window's list.
inline void PickStyle(TFormMain &Form, const QString &Style)
{
    QComboBox *list = Form.FormOptions()->cbVisualStyles;
    const int index = list->findText(Style);
    ASSERT_GE(index, 0) << Style.toStdString();
    list->setCurrentIndex(index);
    ASSERT_EQ(TStyleManager::Instance().ActiveStyleName(), Style);
    QApplication::processEvents();
}

// The shipped styles in a settings folder of the test's own.
class TStyleWindows : public ::testing::Test
{
  protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QDir source(QStringLiteral(KELVARA_SOURCE_DIR "/app/styles"));
        QDir().mkpath(dir.filePath(QStringLiteral("styles")));
        for (const QString &name : source.entryList({QStringLiteral("*.vsf")}, QDir::Files))
            ASSERT_TRUE(
                QFile::copy(source.filePath(name), dir.filePath(QStringLiteral("styles/") + name)));
    }
    void TearDown() override { TStyleManager::Instance().Reset(); }

    // A start of the program in Style (Settings added to its [MAIN] section) with its
    // windows, the main one shown at 1024 x Height with three rows (the last one unchecked,
    // the second selected), every settings panel open where OpenPanels says so.
    std::unique_ptr<TFormMain> StartIn(const QString &Style, const QByteArray &Settings, int Height,
                                       bool OpenPanels)
    {
        TStyleManager::Instance().Reset();
        QFile ini(dir.filePath(QStringLiteral("Kelvara.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[MAIN]\r\nStyleName=" + Style.toUtf8() + "\r\n" + Settings);
        ini.close();
        auto form = std::make_unique<TFormMain>(dir.path());
        form->CreateSecondaryForms(); // as the program's start does
        QVector<TFileRow> rows;
        for (int i = 0; i < 3; ++i) {
            TFileRow r;
            r.Directory = QStringLiteral("/home/user/Music");
            r.FileName = QStringLiteral("%1 - a concert recording.mkv").arg(i + 1);
            r.FullFileName = r.Directory + u'/' + r.FileName;
            r.Active = i != 2;
            rows << r;
        }
        form->Grid()->Model().AppendRows(rows);
        form->ng->selectRow(1);
        if (OpenPanels)
            for (TQZNxFlipPanel *p :
                 {form->fpOutput, form->fpProfile, form->fpAudio, form->fpAdditional, form->fpTag})
                p->SetExpanded(true);
        form->resize(1024, Height);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        return form;
    }
};

} // namespace kelvara::test
