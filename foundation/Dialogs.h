#pragma once
// Message boxes with a fixed argument order (text, caption, owner, flags) and the Windows
// flag and result values, shown through QMessageBox.

#include <QString>
#include <array>
#include <initializer_list>

class QWidget;

namespace kelvara
{

// Buttons (the low four bits).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
// Modality and placement.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Results: the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

enum class TMsgBoxIcon { None, Error, Question, Warning, Information };

// What a flag set asks for, read once so the window code only lays it out.
struct TMsgBoxLayout {
    std::array<int, 3> Buttons{};
    int ButtonCount = 0;
    int DefaultButton = 0; // one of Buttons
    int EscapeButton = 0;  // the result when the box is closed without a button
    TMsgBoxIcon Icon = TMsgBoxIcon::None;
    bool Foreground = false; // MB_SETFOREGROUND, MB_TOPMOST or system-modal
    bool TopMost = false;
};

constexpr TMsgBoxLayout MsgBoxLayout(unsigned Flags)
{
    TMsgBoxLayout l;
    auto set = [&l](int a, int b = 0, int c = 0) {
        l.Buttons = {a, b, c};
        l.ButtonCount = c ? 3 : b ? 2 : 1;
    };
    switch (Flags & 0xF) {
    case MB_OKCANCEL:
        set(IDOK, IDCANCEL);
        break;
    case MB_ABORTRETRYIGNORE:
        set(IDABORT, IDRETRY, IDIGNORE);
        break;
    case MB_YESNOCANCEL:
        set(IDYES, IDNO, IDCANCEL);
        break;
    case MB_YESNO:
        set(IDYES, IDNO);
        break;
    case MB_RETRYCANCEL:
        set(IDRETRY, IDCANCEL);
        break;
    case MB_CANCELTRYCONTINUE:
        set(IDCANCEL, IDTRYAGAIN, IDCONTINUE);
        break;
    default:
        set(IDOK);
        break;
    }
    const unsigned def = (Flags & 0xF00) >> 8;
    l.DefaultButton = l.Buttons[def < static_cast<unsigned>(l.ButtonCount) ? def : 0];
    // Closing the box answers Cancel, else No (never a Yes by accident), else a lone OK, else
    // the default button.
    l.EscapeButton = l.DefaultButton;
    for (int wanted : {IDOK, IDNO, IDCANCEL})
        for (int i = 0; i < l.ButtonCount; ++i)
            if (l.Buttons[i] == wanted && (wanted != IDOK || l.ButtonCount == 1))
                l.EscapeButton = wanted;
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        l.Icon = TMsgBoxIcon::Error;
        break;
    case MB_ICONQUESTION:
        l.Icon = TMsgBoxIcon::Question;
        break;
    case MB_ICONWARNING:
        l.Icon = TMsgBoxIcon::Warning;
        break;
    case MB_ICONINFORMATION:
        l.Icon = TMsgBoxIcon::Information;
        break;
    default:
        l.Icon = TMsgBoxIcon::None;
        break;
    }
    l.TopMost = (Flags & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0;
    l.Foreground = l.TopMost || (Flags & MB_SETFOREGROUND) != 0;
    return l;
}

// Shows a modal box owned by OwnerHandle (may be null) with exactly these flags, on top as well
// when the owner's window stays on top; returns the identifier of the button pressed. Once a
// stopping signal has come (platform/StopSignals.h) no box is shown: the text goes to standard
// error and the Escape answer is returned.
int MsgBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle, unsigned Flags);
// Warning icon and OK only.
int WarnBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle);
// Flags combined with the question icon.
int QuestionBox(const QString &Text, const QString &Caption, QWidget *OwnerHandle, unsigned Flags);

} // namespace kelvara
