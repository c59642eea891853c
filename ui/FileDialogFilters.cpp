/*
 * Builds the name filters of the file dialogs from a table. Each dialog kind pairs a caption from
 * TMainModuleStrings with its extensions. The Open kind takes the media extensions instead: either
 * the full table or the default input list. DialogFilter finds the kind's row and formats "caption
 * (*.ext ...)". A kind missing from the table gives an empty string.
 */
#include "ui/FileDialogFilters.h"

#include "engine/AppStrings.h"
#include "engine/MediaTables.h"

#include <QStringList>

namespace kelvara
{

namespace
{

// "*.ext *.EXT" for each extension, in the order given; "*.ext" alone for our own scripts.
QString patterns(const QStringList &exts, bool bothCases)
{
    QStringList list;
    for (const QString &ext : exts) {
        // For example, "ini" with both cases gives "*.ini *.INI", and "sh" without them gives
        // "*.sh". Mixed-case input is reduced to these forms.
        list << QStringLiteral("*.") + ext.toLower();
        if (bothCases)
            list << QStringLiteral("*.") + ext.toUpper();
    }
    return list.join(u' ');
}

QStringList mediaExts(bool all)
{
    QStringList exts;
    if (all) {
        for (std::string_view ext : MediaFileExts)
            exts << QString::fromLatin1(ext.data(), qsizetype(ext.size()));
    } else {
        // SkipEmptyParts drops empty items, so a doubled or trailing comma in the list adds no
        // bare "*." pattern.
        exts = QString::fromLatin1(DefaultInputExts.data(), qsizetype(DefaultInputExts.size()))
                   .split(u',', Qt::SkipEmptyParts);
    }
    return exts;
}

struct TFilterRow {
    TDialogFilter Kind;
    // A pointer to a member: the caption is read from the Strings passed to DialogFilter, so the
    // current language shows.
    QString TMainModuleStrings::*Text;
    const char *Exts; // comma-separated; empty: the media extensions
    bool BothCases;
};

constexpr TFilterRow kFilters[] = {
    {TDialogFilter::OpenProfile, &TMainModuleStrings::dlgOpenProfile_Filter, "ini", true},
    {TDialogFilter::SaveProfile, &TMainModuleStrings::dlgSaveProfile_Filter, "ini", true},
    {TDialogFilter::OpenFileList, &TMainModuleStrings::dlgOpenFileList_Filter, "lst", true},
    {TDialogFilter::SaveFileList, &TMainModuleStrings::dlgSaveFileList_Filter, "lst", true},
    // The program writes its scripts as "name.sh" only.
    {TDialogFilter::SaveBAT, &TMainModuleStrings::dlgSaveBAT_Filter, "sh", false},
    {TDialogFilter::Open, &TMainModuleStrings::dlgOpen_Filter1, "", true},
};

} // namespace

QString DialogFilter(TDialogFilter Kind, const TMainModuleStrings &Strings,
                     bool AcceptAllMediaFiles)
{
    for (const TFilterRow &row : kFilters) {
        if (row.Kind != Kind)
            continue;
        // A non-empty Exts is split on commas as written; an empty one selects the media
        // extensions, full or default by AcceptAllMediaFiles.
        const QStringList exts =
            *row.Exts ? QString::fromLatin1(row.Exts).split(u',') : mediaExts(AcceptAllMediaFiles);
        return Strings.*row.Text + QStringLiteral(" (") + patterns(exts, row.BothCases) + u')';
    }
    return QString();
}

} // namespace kelvara
