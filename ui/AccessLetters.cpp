#include "ui/AccessLetters.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QVariant>
#include <vector>

namespace kelvara
{

namespace
{

// The caption an item had before it got its letter, and the caption with the letter.
const char kPlainCaption[] = "kelvaraPlainCaption";
const char kLetteredCaption[] = "kelvaraLetteredCaption";

// The position of the letter a text marks itself with "&x"; -1 when it marks none.
qsizetype OwnLetter(const QString &Text)
{
    for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != u'&')
            continue;
        if (Text[i + 1] == u'&') {
            ++i; // a literal "&"
            continue;
        }
        return Text[i + 1].isLetterOrNumber() ? i + 1 : -1;
    }
    return -1;
}

} // namespace

QStringList WithAccessLetters(const QStringList &Texts)
{
    QStringList out = Texts;
    QSet<QChar> taken;
    std::vector<bool> marked(size_t(Texts.size()), false);
    for (qsizetype i = 0; i < Texts.size(); ++i)
        if (const qsizetype at = OwnLetter(Texts[i]); at >= 0) {
            taken.insert(Texts[i][at].toCaseFolded());
            marked[size_t(i)] = true;
        }
    for (qsizetype i = 0; i < Texts.size(); ++i) {
        if (marked[size_t(i)])
            continue;
        const QString &t = Texts[i];
        qsizetype pick = -1;
        // First the letters that start a word, then any other.
        for (int pass = 0; pass < 2 && pick < 0; ++pass)
            for (qsizetype j = 0; j < t.size() && pick < 0; ++j) {
                const QChar c = t[j];
                if (!c.isLetterOrNumber() || taken.contains(c.toCaseFolded()))
                    continue;
                const bool startsWord = j == 0 || !t[j - 1].isLetterOrNumber();
                if (pass == 1 || startsWord)
                    pick = j;
            }
        // None of its own letters free (a long menu): it shares the first letter of its first
        // word; the key then steps between the items that share it.
        for (qsizetype j = 0; j < t.size() && pick < 0; ++j)
            if (t[j].isLetterOrNumber())
                pick = j;
        if (pick < 0)
            continue;
        taken.insert(t[pick].toCaseFolded());
        out[i] = t.left(pick) + u'&' + t.mid(pick);
    }
    return out;
}

void KeepAccessLetters(QMenu *Menu)
{
    QObject::connect(Menu, &QMenu::aboutToShow, Menu, [Menu] {
        QList<QAction *> items;
        QStringList plain;
        for (QAction *a : Menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->text().isEmpty())
                continue;
            // An action shared by several menus carries the letters of the last one opened;
            // a caption set since then (a language, a folder's name) is taken as it is.
            const bool lettered = a->text() == a->property(kLetteredCaption).toString();
            plain << (lettered ? a->property(kPlainCaption).toString() : a->text());
            items << a;
        }
        const QStringList texts = WithAccessLetters(plain);
        for (qsizetype i = 0; i < items.size(); ++i) {
            QAction *a = items[i];
            a->setProperty(kPlainCaption, plain[i]);
            a->setProperty(kLetteredCaption, texts[i]);
            if (a->text() != texts[i])
                a->setText(texts[i]);
        }
    });
}

} // namespace kelvara
