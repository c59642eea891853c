/*
 * Pure functions on TListState that rewrite a list's items after a change of language and keep its
 * selection and text consistent. Every rule goes through ReplaceListItems, which overwrites only
 * positions the list already has and, through syncText, carries the text along only when it showed
 * the old selected item, so text the user typed stays.
 */
#include "ui/LangListRules.h"

#include <algorithm>

namespace kelvara
{

namespace
{

// The list's own text follows the selected item.
void syncText(TListState &list, const QString &oldItem)
{
    // With no selection (-1) or an index past the end, the text is left alone, as it is when it
    // differs from the old item.
    if (list.Index >= 0 && list.Index < list.Items.size() && list.Text == oldItem)
        list.Text = list.Items[list.Index];
}

} // namespace

TListState ReplaceListItems(TListState List, int First, const QStringList &Texts)
{
    // value gives an empty string for an index out of range such as -1.
    const QString oldItem = List.Items.value(List.Index);
    for (int i = 0; i < Texts.size(); ++i)
        if (First + i >= 0 && First + i < List.Items.size())
            List.Items[First + i] = Texts[i];
    syncText(List, oldItem);
    return List;
}

TListState AutoListKeepingNumber(TListState List, const QString &Auto)
{
    List = ReplaceListItems(std::move(List), 0, {Auto});
    bool number = false;
    // "192" is an integer and stays; "Auto", a word of the old language or an empty text becomes
    // Auto.
    List.Text.toInt(&number);
    if (!number)
        List.Text = Auto;
    return List;
}

TListState AutoListChannels(TListState List, const QString &Auto)
{
    List = ReplaceListItems(std::move(List), 0, {Auto});
    // While item 0 is selected, the text becomes Auto even when it had been typed.
    if (List.Index == 0)
        List.Text = Auto;
    return List;
}

TListState TagSettingsList(TListState List, const QStringList &Texts)
{
    // At most the first three texts are used.
    List = ReplaceListItems(std::move(List), 0, Texts.mid(0, 3));
    const int count = int(List.Items.size());
    // With 5 items, an index of -1 becomes 0 and 7 becomes 4; an empty list gives -1. The text
    // follows only when the index actually changed.
    const int index = count == 0 ? -1 : std::clamp(List.Index, 0, count - 1);
    if (index != List.Index) {
        List.Index = index;
        List.Text = List.Items.value(index);
    }
    return List;
}

TListState ProfileNewList(TListState List, const QString &LastSession, const QString &Defaults,
                          const QString &Extract)
{
    if (List.Items.size() > 2) {
        // The English words the profiles folder's own entry was listed with.
        const QString english = QStringLiteral("Try extract original audio stream");
        QString item = List.Items[2];
        const qsizetype at = item.indexOf(english);
        // Only the first occurrence of the English words is replaced; an item without them stays
        // as it is.
        if (at >= 0)
            item.replace(at, english.size(), Extract);
        List = ReplaceListItems(std::move(List), 2, {item});
    }
    if (List.Items.size() > 1) {
        // Items 0 and 1 are written after item 2, each through the same text-following rule.
        List = ReplaceListItems(std::move(List), 0, {LastSession, Defaults});
        if (List.Index < 0) {
            List.Index = 0;
            List.Text = List.Items[0];
        }
    }
    return List;
}

} // namespace kelvara
