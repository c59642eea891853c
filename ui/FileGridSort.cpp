/*
 * Computes the permutation that sorts the grid's rows by one column, leaving the rows themselves
 * untouched. Alphabetic columns get a collator sort key per row, built once from case-folded text.
 * Other columns map each row to a double. Both paths stable-sort an index vector that starts as
 * 0..n-1, so rows with equal keys keep their current relative order in either direction. The
 * duration column is special: rows of FileType 1 take the key of their file's row and stay
 * directly beneath it.
 */
#include "ui/FileGridSort.h"

#include "ui/FileGridModel.h"

#include <QCollator>
#include <algorithm>
#include <map>
#include <numeric>

namespace kelvara
{

std::vector<int> GridSortOrder(const QVector<TFileRow> &rows, int col, Qt::SortOrder order)
{
    const int n = int(rows.size());
    // idx starts as the identity 0..n-1. Sorting idx rather than the rows gives the result, where
    // idx[i] is the old row placed at new position i.
    std::vector<int> idx(static_cast<std::size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    // col is not range-checked here; the header requires a valid column.
    const TSortType type = GridColumns()[std::size_t(col)].Sort;
    if (type == TSortType::Alphabetic) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Keys are computed once per row, so the n log n comparisons never re-run collation on the
        // strings.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const TFileRow &r = rows[i];
            QString text;
            switch (col) {
            case colFullFileName:
                text = r.FullFileName;
                break;
            case colFileName:
                text = r.FileName;
                break;
            // Every other alphabetic column sorts by the text its cell displays, as CellText
            // builds it.
            default:
                text = CellText(r, col);
                break;
            }
            // The C locale's keys keep letter case apart, whatever the collator is told:
            // folded first, the order ignores it there too, as adding a folder does.
            keys.push_back(collator.sortKey(text.toCaseFolded()));
        }
        // Key comparison gives the collator's locale order; for case-folded texts, "abc" and "ABC"
        // compare equal and keep their prior order.
        auto less = [&](int a, int b) {
            return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
        };
        // Descending swaps the arguments instead of reversing the sorted result, so equal keys
        // still keep their original order; a reversal would flip them.
        if (order == Qt::AscendingOrder)
            std::stable_sort(idx.begin(), idx.end(), less);
        else
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return less(b, a); });
    } else {
        std::vector<double> keys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TFileRow &r = rows[i];
            // A column with no case below keeps 0 for every row, so all rows tie and the stable
            // sort leaves the order as it was.
            double v = 0;
            switch (col) {
            case colNo:
                v = r.No;
                break;
            case colActive:
                // Ascending puts unchecked rows (0) before checked rows (1).
                v = r.Active ? 1 : 0;
                break;
            case colIcon:
                v = r.Icon;
                break;
            case colSize:
                v = double(r.Size);
                break;
            case colDuration:
                v = double(r.DurationMs);
                break;
            case colMenu:
                v = r.Menu;
                break;
            case colChapterCount:
                v = r.ChapterCount;
                break;
            case colChapterNo:
                v = r.ChapterNo;
                break;
            case colChapterStart:
                v = r.ChapterStart;
                break;
            case colChapterEnd:
                v = r.ChapterEnd;
                break;
            case colAudioBitrate:
                v = r.AudioBitrate;
                break;
            case colAudioChannels:
                v = r.AudioChannels;
                break;
            case colAudioSampling:
                v = r.AudioSampling;
                break;
            case colAudioStreamSize:
                v = double(r.AudioStreamSize);
                break;
            case colFileType:
                v = r.FileType;
                break;
            default:
                break;
            }
            keys[std::size_t(i)] = v;
        }
        if (col == colDuration) {
            // A chapter's length is a part of its file's: its row stays under the file's row,
            // after it, in the order the chapters had.
            std::map<QString, int> files;
            // Maps the full file name of each row that is not FileType 1 to its index; emplace
            // keeps the first row when two rows share a name.
            for (int i = 0; i < n; ++i)
                if (rows[i].FileType != 1)
                    files.emplace(rows[i].FullFileName, i);
            std::vector<int> group(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const auto it =
                    rows[i].FileType == 1 ? files.find(rows[i].FullFileName) : files.end();
                // A FileType 1 row whose file's row is in the list joins that row's group. Any
                // other row, including one whose file has no row, is its own group and sorts by
                // its own value.
                group[std::size_t(i)] = it != files.end() ? it->second : i;
            }
            // Every row sorts by its group leader's key. Example: a file at index 3 with chapters
            // at 5 and 7 gives group 3 for all three, so all use keys[3].
            const auto key = [&](int i) { return keys[std::size_t(group[std::size_t(i)])]; };
            const auto within = [&](int a, int b) {
                const int ga = group[std::size_t(a)], gb = group[std::size_t(b)];
                // Groups with equal keys order by the leader's index. Since idx started as the
                // identity, this is their current order, and two groups never interleave.
                if (ga != gb)
                    return ga < gb;
                // Inside a group the leader (a == ga) ranks 0 and its chapters rank 1. The
                // chapters tie, so the stable sort keeps them in their earlier order.
                return (a == ga ? 0 : 1) < (b == gb ? 0 : 1);
            };
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                const double ka = key(a), kb = key(b);
                // Only the key comparison follows the direction; the tie-break stays ascending, so
                // chapters still follow their file when sorting descending.
                if (ka != kb)
                    return order == Qt::AscendingOrder ? ka < kb : kb < ka;
                return within(a, b);
            });
            return idx;
        }
        if (order == Qt::AscendingOrder)
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                return keys[std::size_t(a)] < keys[std::size_t(b)];
            });
        else
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                return keys[std::size_t(b)] < keys[std::size_t(a)];
            });
    }
    return idx;
}

} // namespace kelvara
