#pragma once
// A text area that only shows text (a report, the tools' versions) looks unlike a field that
// takes input: its ground is the one the active style gives fields that take no input, while
// its text stays as readable and selectable as before.
class QPlainTextEdit;

namespace kelvara
{

// Now and after each change of the application's palette (a style switch).
void KeepReadOnlyLook(QPlainTextEdit *Memo);

} // namespace kelvara
