/*
 * Fills a combo box with two fixed entries, the last session's settings and the defaults, followed
 * by the profiles listed from the profiles folder, and loads the entry the user picks through the
 * host. Loading and saving by file go through the ChooseOpenFile and ChooseSaveFile hooks. Each
 * save into the profiles folder, and each change the watcher reports there, refills the list
 * through GetProfiles. A delegate draws each row of the open list with DrawItem, and an event
 * filter replaces the combo box's own painting of its closed box with DrawItem, a down arrow and a
 * focus ring. Profiles is the state that drawing, loading and refreshing share.
 */
#include "ui/ProfileList.h"

#include "components/Canvas.h"
#include "engine/AppStrings.h"
#include "engine/settings/SettingsIni.h"
#include "engine/Types.h"
#include "ui/FileDialogFilters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextOption>

namespace kelvara
{

namespace
{

// Runs a modal dialog with no parent and returns the first chosen path, or an empty string when it
// is cancelled or nothing is chosen. Open mode takes only an existing file; save mode takes any
// name, with "ini" as its default suffix.
QString runDialog(QFileDialog::AcceptMode mode, const QString &startDir, const QString &filter)
{
    QFileDialog dlg(nullptr, QString(), startDir, filter);
    dlg.setOptions(DialogFilterOptions);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("ini"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

} // namespace

// --- Delegate -------------------------------------------------------------------------------

TProfileItemDelegate::TProfileItemDelegate(TProfileList &List, QObject *Parent)
    : QStyledItemDelegate(Parent), FList(List)
{
}

// Every row is drawn by the list itself; a row under the mouse is drawn as selected, and the last
// argument marks it as a row of the open list.
void TProfileItemDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    const bool selected = Option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    FList.DrawItem(*Painter, Option.rect, Index.row(), selected, true);
}

QSize TProfileItemDelegate::sizeHint(const QStyleOptionViewItem &Option,
                                     const QModelIndex &Index) const
{
    // Keeps the style's width, but every row gets the list's item height.
    QSize s = QStyledItemDelegate::sizeHint(Option, Index);
    s.setHeight(FList.ItemHeight());
    return s;
}

// --- List -----------------------------------------------------------------------------------

TProfileList::TProfileList(QComboBox *Combo, TProfileHost &Host, QObject *Parent)
    : QObject(Parent), FCombo(Combo), FHost(Host), FDelegate(new TProfileItemDelegate(*this, this))
{
    // The default hooks run the dialogs; replacing them lets loading and saving run without one.
    ChooseOpenFile = [](const QString &dir, const QString &filter) {
        return runDialog(QFileDialog::AcceptOpen, dir, filter);
    };
    ChooseSaveFile = [](const QString &dir, const QString &filter) {
        return runDialog(QFileDialog::AcceptSave, dir, filter);
    };
    FCombo->setItemDelegate(FDelegate);
    FCombo->setMaxVisibleItems(14);
    FCombo->setMinimumHeight(FItemHeight);
    // The filter takes over all of the closed box's painting (see eventFilter).
    FCombo->installEventFilter(this);
    // Only a choice of the user loads: filling and selecting by code does not.
    connect(FCombo, &QComboBox::activated, this, [this](int) { LoadSelected(); });
    // Profiles added or removed on disk (by the Load dialog, say) change the list at once.
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Refresh(); });
}

void TProfileList::GetProfiles()
{
    // The combo box signals nothing while it is emptied, refilled and set back to the first entry.
    const QSignalBlocker block(FCombo);
    FCombo->clear();
    Profiles.clear();
    FCombo->addItem(AppStrings.Main.cbProfile_TheLastSessionSettings);
    FCombo->addItem(AppStrings.Main.cbProfile_DefaultSettings);
    // Profile i stands at entry ProfileEntryFirst + i, which is how Refresh and the drawing find
    // it.
    Profiles = ListProfiles(AppParams.ProfilesDir, AppParams.LastProfileFile);
    for (const TProfileInfo &p : Profiles)
        FCombo->addItem(ExpandProfileText(p.DisplayName));
    FCombo->setCurrentIndex(0);
    // Watched again on each fill because the folder setting can differ between calls.
    WatchProfilesDir();
}

void TProfileList::WatchProfilesDir()
{
    // Drops the folder watched before, so at most the current one is watched; a folder that does
    // not exist is not watched, and the list then follows no changes on disk.
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
    if (QFileInfo(AppParams.ProfilesDir).isDir())
        FWatcher.addPath(AppParams.ProfilesDir);
}

void TProfileList::Refresh()
{
    const int index = FCombo->currentIndex();
    QString current;
    // The shown profile is remembered by its short file name, not its place: if "a.ini" before it
    // is deleted, the same name is found one entry earlier.
    if (index >= ProfileEntryFirst && index - ProfileEntryFirst < Profiles.size())
        current = Profiles[index - ProfileEntryFirst].ShortFileName;
    GetProfiles();
    // The entry shown stays, wherever it now stands; a fixed entry keeps its place.
    const QSignalBlocker block(FCombo);
    if (!current.isEmpty())
        FCombo->setCurrentIndex(ProfileEntryOf(Profiles, current));
    else if (index >= 0 && index < ProfileEntryFirst)
        FCombo->setCurrentIndex(index);
}

bool TProfileList::LoadChosenFile(const QString &FileName)
{
    if (LoadProfileFile(FileName))
        return true;
    // A file that cannot be read is named in the message, and the list is refilled.
    FHost.ShowProfileMessage(FormatLangStr(AppStrings.Main.ProfileNotRead, FileName));
    Refresh(); // a profile removed meanwhile leaves the list
    return false;
}

void TProfileList::LoadSelected()
{
    const TProfileEntryAction a = ProfileEntryAction(
        FCombo->currentIndex(), Profiles, AppParams.ProfilesDir, AppParams.LastProfileFile);
    switch (a.Kind) {
    case TProfileEntryAction::LoadFile:
        LoadChosenFile(a.FileName);
        break;
    case TProfileEntryAction::SetDefaults:
        FHost.SetDefaultEncoderSettings();
        break;
    case TProfileEntryAction::Nothing:
        break;
    }
}

bool TProfileList::LoadProfileFile(const QString &FileName, QVector<TProfileFallback> *Fallbacks)
{
    // Loads into a copy of the host's current settings, which the host receives only when the file
    // was read.
    TMainSettings s = FHost.ProfileSettings();
    if (!LoadProfile(FileName, s, Fallbacks))
        return false;
    FHost.ApplyProfileSettings(s);
    return true;
}

bool TProfileList::SaveProfileFile(const QString &FileName)
{
    QString error;
    // The type and sort index the program hands over are not stored (see SaveProfile).
    const QString sortIndex = QString::number(int(Profiles.size()) - 1000);
    if (!SaveProfile(FileName, FHost.ProfileSettings(), QStringLiteral("user"), sortIndex,
                     &error)) {
        FHost.ShowProfileMessage(SaveFailedMessage(FileName, error));
        return false;
    }
    // Only a file saved into the profiles folder joins the list; it is then selected with signals
    // blocked, so it is not loaded again.
    if (IsInProfilesDir(FileName, AppParams.ProfilesDir)) {
        GetProfiles();
        const QSignalBlocker block(FCombo);
        FCombo->setCurrentIndex(ProfileEntryOf(Profiles, FileName));
    }
    return true;
}

bool TProfileList::SaveLastSession()
{
    // A failure here shows no message; it is only the return value.
    return SaveProfile(AppParams.LastProfileFile, FHost.ProfileSettings(), QStringLiteral("last"),
                       QString());
}

void TProfileList::actLoadProfileExecute()
{
    const QString f =
        ChooseOpenFile(AppParams.ProfilesDir, DialogFilter(TDialogFilter::OpenProfile, AppStrings.Main));
    // The dialog lets the user delete profiles: the list follows.
    Refresh();
    // A cancelled dialog gives an empty name and loads nothing, though the list was still
    // refreshed.
    if (!f.isEmpty())
        LoadChosenFile(f);
}

void TProfileList::actSaveProfileExecute()
{
    QString f =
        ChooseSaveFile(AppParams.ProfilesDir, DialogFilter(TDialogFilter::SaveProfile, AppStrings.Main));
    if (f.isEmpty())
        return;
    // A hook may return a name without a suffix: "work" becomes "work.ini".
    if (QFileInfo(f).suffix().isEmpty())
        f += QStringLiteral(".ini");
    SaveProfileFile(f);
}

void TProfileList::SetItemHeight(int Height)
{
    // The item height is also the closed box's least height; update repaints it at once.
    FItemHeight = Height;
    FCombo->setMinimumHeight(Height);
    FCombo->update();
}

void TProfileList::DrawItem(QPainter &Painter, const QRect &Rect, int Index, bool Selected,
                            bool Dropped) const
{
    const TProfileEntryColors c =
        ProfileEntryColors(Index, Profiles, AppParams.StyleName, AppParams.DarkStyle, Selected);
    Painter.save();
    QLinearGradient fill(Rect.topLeft(), Rect.bottomLeft());
    fill.setColorAt(0, ToQColor(c.GradientTop));
    fill.setColorAt(1, ToQColor(c.GradientBottom));
    Painter.fillRect(Rect, fill);

    QFont font = FCombo->font();
    // The defaults entry is drawn in bold.
    font.setBold(Index == ProfileEntryDefaults);
    Painter.setFont(font);
    Painter.setPen(ToQColor(c.Text));
    QString text = ProfileEntryText(Index, Profiles, FCombo->itemText(ProfileEntryLastSession),
                                    FCombo->itemText(ProfileEntryDefaults),
                                    AppStrings.Main.ExtractAudioStream);
    // A text with a carriage return is drawn from the top as wrapped lines; any other is one line,
    // centred vertically. "\r\n" is replaced before a lone "\r", so that a pair gives one break,
    // not two.
    const bool multiLine = text.contains(u'\r');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QTextOption opt;
    // Tab stops are three spaces of the font wide.
    opt.setTabStopDistance(3 * QFontMetrics(font).horizontalAdvance(u' '));
    if (multiLine) {
        opt.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        opt.setWrapMode(QTextOption::WordWrap);
    } else {
        opt.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        opt.setWrapMode(QTextOption::NoWrap);
    }
    // The text is inset 4 pixels from the left, and 2 from the top in the open list or in the
    // closed box while it is open, else 3.
    const QRect textRect = Rect.adjusted(4, Dropped ? 2 : 3, 0, 0);
    Painter.drawText(QRectF(textRect), text, opt);

    // Each row of the open list, and the closed box while the list is open, gets a line along its
    // top.
    if (Dropped) {
        Painter.setPen(ToQColor(c.TopLine));
        Painter.drawLine(Rect.left(), Rect.top(), Rect.right(), Rect.top());
    }
    Painter.restore();
}

bool TProfileList::eventFilter(QObject *Watched, QEvent *Event)
{
    // Paint events are swallowed, so the combo box's own painting never runs.
    if (Watched == FCombo && Event->type() == QEvent::Paint) {
        paintEditPart();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

void TProfileList::paintEditPart()
{
    QPainter p(FCombo);
    QStyleOptionComboBox opt;
    opt.initFrom(FCombo);
    const QRect arrow = FCombo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                        QStyle::SC_ComboBoxArrow, FCombo);
    const bool dropped = FCombo->view() && FCombo->view()->isVisible();
    const int index = FCombo->currentIndex();
    DrawItem(p, FCombo->rect(), index, false, dropped);
    // The arrow on the entry's own colour: the combo box takes the background colour.
    const TProfileEntryColors c =
        ProfileEntryColors(index, Profiles, AppParams.StyleName, AppParams.DarkStyle, false);
    QStyleOption arrowOpt;
    arrowOpt.initFrom(FCombo);
    // The arrow takes the middle half of its sub-control: a 20 by 20 rectangle becomes 10 by 10,
    // inset 5 on each side.
    arrowOpt.rect = arrow.adjusted(arrow.width() / 4, arrow.height() / 4, -arrow.width() / 4,
                                   -arrow.height() / 4);
    arrowOpt.palette.setColor(QPalette::ButtonText, ToQColor(c.Text));
    arrowOpt.palette.setColor(QPalette::WindowText, ToQColor(c.Text));
    arrowOpt.palette.setColor(QPalette::Button, ToQColor(c.Background));
    FCombo->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOpt, &p, FCombo);
    // The keyboard's focus as the style marks it on its own lists (once the keyboard moved it):
    // a dotted ring round the entry, in its text colour, which reads on every entry's ground.
    if ((opt.state & QStyle::State_HasFocus) && (opt.state & QStyle::State_KeyboardFocusChange)) {
        p.setPen(QPen(ToQColor(c.Text), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 pixels inside the box and ends a pixel left of the arrow.
        p.drawRect(QRect(QPoint(2, 2), QPoint(arrow.left() - 1, FCombo->height() - 3)));
    }
}

} // namespace kelvara
