#pragma once
// A plain list of grid rows standing in for the file grid in engine tests.
#include "engine/FileRows.h"

#include <QFileInfo>
#include <vector>

namespace kelvara::test
{

struct TListRows : IFileRows {
    std::vector<TFileRow> rows;
    int statusWrites = 0;
    int RowCount() const override { return int(rows.size()); }
    const TFileRow &Row(int i) const override { return rows.at(std::size_t(i)); }
    void SetStatus(int i, const QString &s) override
    {
        rows.at(std::size_t(i)).Status = s;
        ++statusWrites;
    }
    void Add(const QString &file, bool active = true)
    {
        TFileRow r;
        r.FullFileName = file;
        r.FileName = QFileInfo(file).fileName();
        r.Directory = QFileInfo(file).path();
        r.Active = active;
        rows.push_back(r);
    }
    void AddChapter(const QString &file, int no, const QString &title, int startMs, int endMs)
    {
        Add(file);
        TFileRow &r = rows.back();
        r.FileType = 1;
        r.ChapterNo = no;
        r.ChapterTitle = title;
        r.ChapterStart = startMs;
        r.ChapterEnd = endMs;
    }
};

// A file row, or a chapter row with its range in milliseconds.
inline TFileRow fileRow(const QString &file, bool chapter = false, int start = -1, int end = -1)
{
    TFileRow r;
    r.FullFileName = file;
    r.FileType = chapter ? 1 : 0;
    r.ChapterStart = start;
    r.ChapterEnd = end;
    return r;
}

} // namespace kelvara::test
