#pragma once
// The profile list cbProfileNew of the Profile panel: its two fixed entries and the listed
// profiles, drawn by their own colours, and the profile actions the main window runs (Load,
// Save, "<-- Load", the last-session profile). The rules live in engine/settings/Profiles.h; this
// unit fills and draws the combo box and talks to the window through TProfileHost.
#include "engine/settings/Profiles.h"
#include "engine/Settings.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QComboBox;
class QPainter;

namespace kelvara
{

// What the profile list needs of the main window.
class TProfileHost
{
  public:
    virtual ~TProfileHost() = default;
    // The controls' current settings (the Audio and Additional panels among them).
    virtual TMainSettings ProfileSettings() const = 0;
    // Puts loaded settings onto the controls, then runs InitControls and repaints the volume
    // track bar.
    virtual void ApplyProfileSettings(const TMainSettings &Settings) = 0;
    // actSetDefaultEncoderSettings: the encoder defaults, entry 1 selected, InitControls.
    virtual void SetDefaultEncoderSettings() = 0;
    // A message box for a failure the user met.
    virtual void ShowProfileMessage(const QString &Text) = 0;
};

class TProfileList;

// Draws the entries of the dropped-down list.
class TProfileItemDelegate : public QStyledItemDelegate
{
  public:
    explicit TProfileItemDelegate(TProfileList &List, QObject *Parent = nullptr);
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

  private:
    TProfileList &FList;
};

class TProfileList : public QObject
{
    Q_OBJECT
  public:
    // Takes over Combo's look (the entries and the edit part are drawn here) and its
    // selection: choosing an entry loads it at once.
    TProfileList(QComboBox *Combo, TProfileHost &Host, QObject *Parent = nullptr);

    QComboBox *Combo() const { return FCombo; }

    // GetProfiles: rebuilds the global Profiles and the list, selects entry 0 (loads nothing).
    void GetProfiles();
    // Rebuilds the list from the disk, keeping the entry shown when its file is still there.
    void Refresh();

    // actLoadSelectedProfile, also run when the user picks an entry.
    void LoadSelected();
    // LoadProfile of FileName onto the controls; false when the file does not exist.
    bool LoadProfileFile(const QString &FileName, QVector<TProfileFallback> *Fallbacks = nullptr);
    // SaveProfile of the current settings; a failure is shown and the old file stays whole.
    // A file saved into the profiles folder is listed and selected.
    bool SaveProfileFile(const QString &FileName);
    // The close handler's last-session profile ("last", no sort index); a failure is ignored.
    bool SaveLastSession();

    // actLoadProfile and actSaveProfile: the dialogs, then the two above.
    void actLoadProfileExecute();
    void actSaveProfileExecute();

    // The dialogs; tests replace them. They get the start folder and the filter text, and
    // answer the chosen file or an empty text for Cancel.
    using TFileChooser = std::function<QString(const QString &StartDir, const QString &Filter)>;
    TFileChooser ChooseOpenFile;
    TFileChooser ChooseSaveFile;

    // Entry heights: 34 as designed, 36 once the settings column was collapsed or shown.
    void SetItemHeight(int Height);
    int ItemHeight() const { return FItemHeight; }

    // Draws entry Index into Rect, as the list shows it (Dropped) or as the edit part.
    void DrawItem(QPainter &Painter, const QRect &Rect, int Index, bool Selected,
                  bool Dropped) const;

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    void paintEditPart();
    void WatchProfilesDir();
    // LoadProfileFile of a profile the user chose: a failure is said, and the list follows.
    bool LoadChosenFile(const QString &FileName);

    QComboBox *FCombo;
    TProfileHost &FHost;
    TProfileItemDelegate *FDelegate;
    int FItemHeight = 34;
    QFileSystemWatcher FWatcher;
};

} // namespace kelvara
