#pragma once
// A desktop stand-in for the window suites: every address the program opens is kept in a list
// of the test's, and nothing is opened.
#include "platform/Shell.h"

#include <QList>
#include <QUrl>

namespace kelvara::test
{

class TUrlRecorder : public platform::Opener
{
  public:
    explicit TUrlRecorder(QList<QUrl> &Opened) : FOpened(Opened) {}
    bool OpenUrl(const QUrl &url) override
    {
        FOpened << url;
        return true;
    }
    bool ShowItem(const QString &) override { return false; }

  private:
    QList<QUrl> &FOpened;
};

} // namespace kelvara::test
