#include "foundation/Dialogs.h"

#include "foundation/WindowRaise.h"
#include "foundation/WinSystem.h"
#include "platform/StopSignals.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

namespace kelvara
{

namespace
{

QMessageBox::StandardButton StandardButtonFor(int id)
{
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(TMsgBoxIcon icon)
{
    switch (icon) {
    case TMsgBoxIcon::Error:
        return QMessageBox::Critical;
    case TMsgBoxIcon::Question:
        return QMessageBox::Question;
    case TMsgBoxIcon::Warning:
        return QMessageBox::Warning;
    case TMsgBoxIcon::Information:
        return QMessageBox::Information;
    case TMsgBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The text of a box nobody will answer, as one line on standard error.
void reportUnanswered(const QString &Text)
{
    const QString line = Text.simplified();
    std::fprintf(stderr, "Kelvara: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int MsgBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle, unsigned Flags)
{
    const TMsgBoxLayout layout = MsgBoxLayout(Flags);
    // A program that is being stopped by a signal asks nobody: the box's Escape answer, and
    // its text where someone may read it.
    if (platform::StopSignalNumber() != 0) {
        reportUnanswered(Text);
        return layout.EscapeButton;
    }
    QMessageBox box(QtIcon(layout.Icon), Caption, Text, QMessageBox::NoButton, OwnerHandle);
    QAbstractButton *buttons[3] = {};
    for (int i = 0; i < layout.ButtonCount; ++i) {
        const int id = layout.Buttons[i];
        const auto standard = StandardButtonFor(id);
        if (standard != QMessageBox::NoButton)
            buttons[i] = box.addButton(standard);
        else // Try Again and Continue have no standard button
            buttons[i] = box.addButton(id == IDTRYAGAIN ? QObject::tr("&Try Again")
                                                        : QObject::tr("&Continue"),
                                       QMessageBox::AcceptRole);
        if (id == layout.DefaultButton)
            box.setDefaultButton(qobject_cast<QPushButton *>(buttons[i]));
        if (id == layout.EscapeButton)
            box.setEscapeButton(buttons[i]);
    }
    // A box owned by a window that stays on top (the progress window of a batch) stays on top
    // as well: else it could open beneath its owner, yet with the keyboard focus.
    const bool ownerOnTop =
        OwnerHandle && OwnerHandle->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (layout.TopMost || ownerOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (layout.Foreground) {
        box.show();
        RaiseWindow(&box);
        box.activateWindow();
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked && platform::StopSignalNumber() != 0)
        reportUnanswered(Text); // closed by the stop, unread
    for (int i = 0; i < layout.ButtonCount; ++i)
        if (clicked && clicked == buttons[i])
            return layout.Buttons[i];
    return layout.EscapeButton;
}

int WarnBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle)
{
    return MsgBox(Text, Caption, OwnerHandle, MB_ICONWARNING | MB_OK);
}

int QuestionBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle, unsigned Flags)
{
    return MsgBox(Text, Caption, OwnerHandle, (Flags & ~0xF0u) | MB_ICONQUESTION);
}

bool SetTopMost(QWidget *Handle, bool TopMost)
{
    if (!Handle)
        return false;
    QWidget *window = Handle->window();
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    // Changing a window flag hides the window: show it again where it was.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, TopMost);
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == TopMost;
}

} // namespace kelvara
