/*
 * Checks every program glyph kind: a cached 16×16 ARGB image, with the same object returned each
 * call and its own cache key. It must be visible and, except the program mark, not a filled
 * square, and its icon must render at 16×16. Each glyph is also painted enlarged on a light and a
 * dark tile, and the sheet is saved only when KELVARA_RENDER_DIR is set.
 */
#include "ui/Glyphs.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <set>

using namespace kelvara;

TEST(Glyphs, CachedGlyphsOfTheirOwn)
{
    std::set<qint64> distinct;
    // Each kind gets a 72-pixel column (18 × 4) with two 72-pixel tiles, light above and dark
    // below.
    QImage sheet(GlyphKindCount * 18 * 4, 2 * 18 * 4, QImage::Format_RGB32);
    QPainter p(&sheet);
    for (int i = 0; i < GlyphKindCount; ++i) {
        const TGlyphKind kind = TGlyphKind(i);
        const QImage &g = ProgramGlyph(kind);
        EXPECT_EQ(g.size(), QSize(16, 16));
        EXPECT_EQ(g.format(), QImage::Format_ARGB32);
        EXPECT_EQ(&g, &ProgramGlyph(kind)); // drawn once
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(g.pixel(x, y)) > 200;
        EXPECT_GT(opaque, 15);
        if (kind != TGlyphKind::Program) { // the program's mark is a tile
            // 256 − 40 = 216: at least 40 of the 256 pixels must be lighter, so the glyph is a
            // shape.
            EXPECT_LT(opaque, 256 - 40);     // shapes, not filled squares
        }
        distinct.insert(g.cacheKey());
        EXPECT_EQ(ProgramGlyphIcon(kind).pixmap(QSize(16, 16), 1.0).toImage().size(),
                  QSize(16, 16));
        // A look at both faces, enlarged (written only when asked for).
        p.fillRect(QRect(i * 72, 0, 72, 72), QColor(240, 240, 240));
        p.fillRect(QRect(i * 72, 72, 72, 72), QColor(45, 45, 48));
        p.drawImage(QRect(i * 72 + 4, 4, 64, 64), g);
        p.drawImage(QRect(i * 72 + 4, 76, 64, 64), g);
    }
    p.end();
    // Equal counts show that no two kinds share one cached image.
    EXPECT_EQ(distinct.size(), std::size_t(GlyphKindCount));
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        sheet.save(qEnvironmentVariable("KELVARA_RENDER_DIR") + QStringLiteral("/glyphs.png"));
}
