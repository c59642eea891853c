// Which input of a batch a name is, as the batch asks it before it replaces or removes a file.
#include "engine/batch/BatchInputs.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// The row's own input is compared as the file is now, also one not in the set; the rule the
// sweep and the publishing get says the same as the match.
TEST(BatchInputs, ANameIsTheRowsInputAnotherInputOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        test::writeFile(dir.filePath(name), name);
    ASSERT_TRUE(QFile::link(dir.filePath("a.mp3"), dir.filePath("link.mp3")));
    const TSameFiles same;
    TBatchInputs inputs(same);
    inputs.Add(dir.filePath("a.mp3"));
    inputs.Add(dir.filePath("b.mp3"));

    const struct {
        const char *path;
        const char *rowInput;
        TInputMatch match;
    } cases[] = {
        {"link.mp3", "a.mp3", TInputMatch::RowInput}, {"b.mp3", "a.mp3", TInputMatch::OtherInput},
        {"link.mp3", "", TInputMatch::OtherInput},    {"c.mp3", "a.mp3", TInputMatch::None},
        {"c.mp3", "c.mp3", TInputMatch::RowInput},    {"d.mp3", "", TInputMatch::None},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.path);
        const QString row = *c.rowInput ? dir.filePath(c.rowInput) : QString();
        EXPECT_EQ(inputs.Match(path, row), c.match) << c.path << " " << c.rowInput;
        EXPECT_EQ(inputs.Rule(row)(path), c.match != TInputMatch::None) << c.path;
    }
}

} // namespace
