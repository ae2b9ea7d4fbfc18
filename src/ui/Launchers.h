#pragma once
// The outside programs the window starts: the file manager, the external tag
// editor, the tester and the manual. Each checks what it needs first and
// tells the user through the front end what is missing; none waits for the
// program it starts.

#include <QString>

namespace cq {

class Frontend;

// "<program folder>/Tools/tonvik/Tonvik" (".exe" on Windows).
QString TesterPath();

// The user's manual: "<program folder>/manual/index.html" (native), the
// HTML pages installed beside the program.
QString HelpPath();
// The same for another program folder (native, without a trailing separator).
QString HelpPathIn(const QString &programFolder);

// F1: opens the manual beside the program with the desktop's handler (the
// web browser), or says which file is missing.
void OpenHelp(Frontend &frontend);
// The same for a manual at helpPath.
void OpenHelp(const QString &helpPath, Frontend &frontend);

// A folder that does not exist is left alone. The alternative file manager
// is started with the folder (Total Commander with "/O" before it) when it
// exists; otherwise the desktop opens the folder.
void OpenFolderInFileManager(const QString &folder, const QString &altExplorer);

void OpenInTagEditor(const QString &folder, const QString &tagEditor, Frontend &frontend);

void StartTester(const QString &startFolder, Frontend &frontend);

} // namespace cq
