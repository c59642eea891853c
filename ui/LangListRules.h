#pragma once
// How a change of language rewrites the main window's lists: each rule takes a list's items,
// selected index and edit text and gives them back, so the rules are tested without widgets.
#include <QString>
#include <QStringList>

namespace kelvara
{

struct TListState {
    QStringList Items;
    int Index = -1;
    QString Text; // the edit text, or the selected item's text

    bool operator==(const TListState &) const = default;
};

// Items First, First + 1, ... take Texts; items the list does not hold are not added. The
// index stays.
TListState ReplaceListItems(TListState List, int First, const QStringList &Texts);

// cbAudioBitrate and cbAudioSampling: item 0 becomes Auto; a text that is an integer stays,
// any other becomes Auto.
TListState AutoListKeepingNumber(TListState List, const QString &Auto);
// cbAudioChannels: item 0 becomes Auto, and so does the text while item 0 is selected.
TListState AutoListChannels(TListState List, const QString &Auto);
// cbTagSettings: items 0 to 2 take Texts and the index is limited to the list.
TListState TagSettingsList(TListState List, const QStringList &Texts);
// cbProfileNew: with more than 2 items, the English words of the extract entry in item 2 give
// way to Extract; with more than 1 item, items 0 and 1 take LastSession and Defaults and a
// negative index becomes 0.
TListState ProfileNewList(TListState List, const QString &LastSession, const QString &Defaults,
                          const QString &Extract);

} // namespace kelvara
