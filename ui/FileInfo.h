#pragma once
// The file information window: for one media file what the encoder, the media library and the
// prober know about it (a basic page with the general data, one audio stream and the encoder's
// stream list; the media library's report; the prober's tree), and the text report of it all,
// copied or saved. The main window fills it for the selected row.
#include "engine/analysis/FileInfoReport.h"
#include "engine/Types.h"
#include "ui/FileGrid.h"

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeView;

namespace kelvara
{

class TFFProbe;
class THeaderPanel;
class TQzpLinkLabel;
class TQzpPanel;
class TQzpPngButton;

// The colours of one cell of the two grids, as $00BBGGRR.
struct TInfoCellColors {
    TColor Cell = 0;
    TColor GridLine = 0;
    TColor Text = 0;
};

// An encoder stream row: the file grid's colours, or those of the row's kind word.
TInfoCellColors StreamRowColors(const TGridPalette &Grid, int Kind, bool Selected, bool Dark,
                                bool Auric);
// A prober tree row: kind -1 keeps the grid's cell, selection and line colours; the others
// take their kind colour (the streams root the grid's), shifted when selected.
TInfoCellColors ProbeRowColors(TColor GridCell, TColor GridSelection, TColor GridLine, int Kind,
                               bool Selected, bool Dark);

class TFormFileInfo : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormFileInfo(QWidget *parent = nullptr);
    ~TFormFileInfo() override;

    // Fills the three pages from vfi, showing audio stream AudioStreamNo (from 1).
    void UpdateList(TVideoFileInfo &vfi, int AudioStreamNo);
    // The selected row's refresh: the caption names the file and its size, then stream 1.
    void ShowRowFileInfo(TVideoFileInfo &vfi);
    // Before a file's reports are read: the window emptied, naming the file, and painted, so
    // that it is never seen unpainted while the tools run. False when a fill ran during the
    // paint: the window already shows the newest choice.
    bool ShowPending(const QString &FileName);
    // Lets the window paint between reports; user input waits. Tests count it.
    std::function<void()> PaintPump;
    void ClearAll();
    void SetLang();
    void SetStyleColors(const QString &StyleName);
    void SetButtonsStyle();
    // The text report of what the window shows, the file analysed again; empty when nothing
    // is shown. Every line ends with CR LF.
    QString GetInfoAsText();
    void FillDetailList(const TFFProbe *ffp);
    void SaveSettingsToIni();
    void LoadSettingsFromIni();

    // The main grid's colours, which the encoder's stream list starts from.
    void SetGridPalette(const TGridPalette &Palette);
    // The button whose look the three buttons copy under the Windows style.
    void SetTemplateButton(const TQzpPngButton *Button);

    // The full path of the file shown (the file-name link's target); empty: nothing shown.
    QString ShownFileName() const;
    // The report as UTF-8 with a byte-order mark, replacing FileName only when complete.
    bool SaveReportTo(const QString &FileName, const QString &Report) const;

    // Asks where to save, Proposed being folder/name_info.txt; empty: cancelled. The default
    // is the save dialog; tests replace it.
    std::function<QString(TFormFileInfo *, const QString &Proposed)> AskSaveFileName;
    QString SaveDialogFilter;

    // --- Controls, named as the design names them
    TQzpPanel *pnTop = nullptr, *pnGeneralInfoBg = nullptr, *pnStreamsInfo = nullptr,
              *pnDataStreams = nullptr, *pnBottom = nullptr;
    THeaderPanel *pnGeneralInfo = nullptr, *pnAudioStream = nullptr;
    TQzpLinkLabel *lblFileName = nullptr, *lblDirectory = nullptr;
    QLabel *lblFileNameDesc = nullptr, *lblDirectoryDesc = nullptr;
    QLabel *lblFileSize = nullptr, *lblDuration = nullptr, *lblOverallBitrate = nullptr,
           *lblFormat = nullptr, *lblEncodedApplication = nullptr,
           *lblNumberOfDataStreams = nullptr, *lblNumberOfAudioStreams = nullptr;
    QLabel *lblFileSizeDesc = nullptr, *lblDurationDesc = nullptr, *lblOverallBitrateDesc = nullptr,
           *lblFormatDesc = nullptr, *lblEncodedApplicationDesc = nullptr,
           *lblNumberOfDataStreamsDesc = nullptr, *lblNumberOfAudioStreamsDesc = nullptr;
    QLabel *lblAudioCodec = nullptr, *lblAudioProfile = nullptr, *lblAudioBitrate = nullptr,
           *lblChannels = nullptr, *lblSamplingRate = nullptr, *lblBitsPerSample = nullptr,
           *lblAudioFrames = nullptr, *lblVideoDelay = nullptr, *lblAudioLanguage = nullptr,
           *lblAudioStreamSize = nullptr, *lblAudioEncodedLibrary = nullptr,
           *lblAudioStreamIndex = nullptr;
    QLabel *lblAudioCodecDesc = nullptr, *lblAudioProfileDesc = nullptr,
           *lblAudioBitrateDesc = nullptr, *lblChannelsDesc = nullptr,
           *lblSamplingRateDesc = nullptr, *lblBitsPerSampleDesc = nullptr,
           *lblAudioFramesDesc = nullptr, *lblVideoDelayDesc = nullptr,
           *lblAudioLanguageDesc = nullptr, *lblAudioStreamSizeDesc = nullptr,
           *lblAudioEncodedLibraryDesc = nullptr, *lblAudioStreamIndexDesc = nullptr;
    QComboBox *cbAudioStreamNo = nullptr;
    QLabel *lblDataStreams = nullptr;
    QTabWidget *pc = nullptr;
    QWidget *tsBasic = nullptr, *tsMediaInfo = nullptr, *tsFFprobe = nullptr;
    QTableView *ngFFmpeg = nullptr;
    QStandardItemModel *ngFFmpegModel = nullptr;
    QTreeView *ngDetails = nullptr;
    QStandardItemModel *ngDetailsModel = nullptr;
    QPlainTextEdit *meMediaInfo = nullptr;
    QString meDetails; // the prober's text, for the report only
    TQzpPngButton *btnCopy = nullptr, *btnSave = nullptr, *btnClose = nullptr;
    QAction *actCopyToClipboard = nullptr, *actSave = nullptr, *actClose = nullptr,
            *actEsc = nullptr;

    // Column numbers of the two grids.
    static constexpr int colStreamNo = 0, colStreamInfo = 1;
    static constexpr int colTree = 0, colTypeInt = 1;

    // The colours a cell of either grid is painted with.
    TInfoCellColors StreamCellColors(int Row, bool Selected) const;
    TInfoCellColors DetailCellColors(const QModelIndex &Index, bool Selected) const;

  public slots:
    void cbAudioStreamNoChange();
    void actCloseExecute();
    void actEscExecute();
    void actCopyToClipboardExecute();
    void actSaveExecute();

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildWindow();
    void UpdateActions();
    QString DefaultAskSaveFileName(const QString &Proposed);

    TGridPalette FGridPalette;
    const TQzpPngButton *FTemplateButton = nullptr;
    unsigned FUpdateNo = 0; // which fill is the newest, when one runs while another waits
    // The prober tree's grid colours after the style (dark styles: grey).
    TColor FDetailsCell = 0xFFFFFF, FDetailsSelection = 0xD77800, FDetailsGridLine = 0xE3E3E3;
};

} // namespace kelvara
