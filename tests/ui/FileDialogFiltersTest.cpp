/*
 * Checks the file-dialog filters built by DialogFilter. Each is parsed back as Qt's file dialog
 * reads it, a caption followed by blank-separated patterns in its last parentheses, and compared
 * with the string table's caption and the expected patterns, including the full media list with
 * every extension in both cases in table order.
 */
#include "ui/FileDialogFilters.h"

#include "engine/AppStrings.h"
#include "engine/MediaTables.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// A filter as Qt reads it: the text, and the patterns of the last parenthesised group split at
// blanks (QFileDialog's own rule).
struct TParsedFilter {
    QString Text;
    QStringList Patterns;
};

// Matches only when the filter ends in a parenthesised group of pattern characters; otherwise the
// whole string is the caption with no patterns.
TParsedFilter parse(const QString &filter)
{
    static const QRegularExpression re(
        QStringLiteral("^(.*)\\(([a-zA-Z0-9_.,*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    const QRegularExpressionMatch m = re.match(filter);
    if (!m.hasMatch())
        return {filter, {}};
    return {m.captured(1).trimmed(), m.captured(2).split(u' ', Qt::SkipEmptyParts)};
}

// Each extension becomes a lower-case then an upper-case pattern, e.g. {"webm"} gives *.webm,
// *.WEBM.
QStringList bothCases(const QStringList &exts)
{
    QStringList out;
    for (const QString &e : exts)
        out << "*." + e.toLower() << "*." + e.toUpper();
    return out;
}

TEST(FileDialogFilters, EachDialogGetsTheTableTextAndItsPatterns)
{
    const TAppStrings strings;
    const TMainModuleStrings &s = strings.Main;
    const struct {
        TDialogFilter kind;
        QString text;
        QStringList patterns;
    } cases[] = {
        {TDialogFilter::OpenProfile, s.dlgOpenProfile_Filter, {"*.ini", "*.INI"}},
        {TDialogFilter::SaveProfile, s.dlgSaveProfile_Filter, {"*.ini", "*.INI"}},
        {TDialogFilter::OpenFileList, s.dlgOpenFileList_Filter, {"*.lst", "*.LST"}},
        {TDialogFilter::SaveFileList, s.dlgSaveFileList_Filter, {"*.lst", "*.LST"}},
        {TDialogFilter::SaveBAT, s.dlgSaveBAT_Filter, {"*.sh"}},
        {TDialogFilter::Open, s.dlgOpen_Filter1, bothCases({"webm", "mp4", "flv", "3gp"})},
    };
    for (const auto &c : cases) {
        // The extra output names the failing case's caption.
        const TParsedFilter f = parse(DialogFilter(c.kind, s));
        EXPECT_EQ(f.Text, c.text) << c.text.toStdString();
        EXPECT_EQ(f.Patterns, c.patterns) << c.text.toStdString();
    }
}

TEST(FileDialogFilters, AllMediaFilesListEveryExtensionInTableOrder)
{
    const TAppStrings strings;
    QStringList exts;
    for (std::string_view e : MediaFileExts)
        exts << QString::fromLatin1(e.data(), qsizetype(e.size()));
    // With the third argument true the Open filter lists the whole media table instead of the
    // short list.
    const TParsedFilter f = parse(DialogFilter(TDialogFilter::Open, strings.Main, true));
    EXPECT_EQ(f.Text, strings.Main.dlgOpen_Filter1);
    // Each of the 78 table extensions appears twice, once per case.
    ASSERT_EQ(f.Patterns.size(), 2 * 78);
    EXPECT_EQ(f.Patterns.first(), "*.webm");
    EXPECT_EQ(f.Patterns, bothCases(exts));
}

} // namespace
