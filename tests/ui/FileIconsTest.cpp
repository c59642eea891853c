#include "ui/FileIcons.h"

#include <QPixmap>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{
QIcon solidIcon(Qt::GlobalColor c)
{
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

// Counts the questions; answers no icon for the extensions in Missing.
class TCountingSource : public IFileIconSource
{
  public:
    explicit TCountingSource(int &asked) : FAsked(asked) {}
    QIcon IconOf(const QString &fName) override
    {
        ++FAsked;
        return fName.endsWith(QLatin1String(".xyz")) ? QIcon() : solidIcon(Qt::red);
    }

  private:
    int &FAsked;
};
} // namespace

TEST(FileIcons, OneQuestionPerExtension)
{
    int asked = 0;
    TImageList list;
    TFileIcons icons(list, std::make_unique<TCountingSource>(asked));
    const int mp4 = icons.GetFileIconIndex("/m/a.MP4");
    EXPECT_EQ(mp4, 0);
    EXPECT_EQ(icons.GetFileIconIndex("/n/b.mp4"), mp4);
    EXPECT_EQ(asked, 1);

    const int none = icons.GetFileIconIndex("/m/README");
    EXPECT_EQ(icons.GetFileIconIndex("/x/Makefile"), none); // both under the empty key
    EXPECT_EQ(asked, 2);

    // A failure is remembered, and an icon added later for that extension is refused too.
    EXPECT_EQ(icons.GetFileIconIndex("/m/a.xyz"), -1);
    EXPECT_EQ(icons.GetFileIconIndex("/m/b.XYZ"), -1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(icons.AddIcon("xyz", solidIcon(Qt::blue)), -1);
    EXPECT_EQ(list.Count(), 2);
}

TEST(FileIcons, OwnIconsUnderMadeUpExtensions)
{
    int asked = 0;
    TImageList list;
    TFileIcons icons(list, std::make_unique<TCountingSource>(asked));
    const int chapter = icons.AddIcon("CHAPTER", solidIcon(Qt::green));
    EXPECT_GE(chapter, 0);
    EXPECT_EQ(icons.AddIcon(" .chapter ", solidIcon(Qt::blue)), chapter);
    EXPECT_EQ(icons.GetFileIconIndex("/m/x.Chapter"), chapter);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(icons.AddIcon("wav", QIcon()), -1);
    EXPECT_TRUE(list.Icon(5).isNull());
    EXPECT_TRUE(list.Icon(-1).isNull());
}

TEST(FileIcons, DesktopSourceNeedsNoFile)
{
    // Offscreen there may be no icon theme; the provider still answers for a name alone.
    TDesktopFileIconSource source;
    EXPECT_FALSE(source.IconOf("/does/not/exist/a.webm").isNull());
}
