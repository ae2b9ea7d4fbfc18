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

// The user's manual (native path of its index.html), in the first place that
// holds it: beside the program, "<program folder>/manual" (a build folder),
// or where the package puts it, "<prefix>/share/doc/cq-quillon/manual" for
// a program in "<prefix>/lib/cq-quillon". When neither does, the place this
// kind of copy should have it (an installed copy: the package's), for the
// message that it is missing.
QString HelpPath();
// The same for another program folder (native, without a trailing separator).
QString HelpPathIn(const QString &programFolder);

// F1: opens the manual with the desktop's viewer of HTML pages (the web
// browser). Says which file is missing; and when the desktop knows no viewer
// or cannot start one, where the manual is, rather than letting it open as
// text in an editor or not at all.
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
