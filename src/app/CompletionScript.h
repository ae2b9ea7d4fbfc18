#pragma once
// The shell completion scripts of CQ_Quillon ("--completion bash|zsh"), made
// from the program's options and the command registry: every command, its
// own options and the values of those that take one of a fixed set, and
// what each argument is (a start folder, a file, a layout name), read from
// the command's synopsis.

#include "textformat/ShellCompletion.h"

#include <QString>

namespace cq {

struct BatchCommand;

// What the synopsis of a command's arguments says of each positional
// argument: "a|b|c" is one of those words, START, ALBUM and FOLDER are
// folders, FILE and PATH files, anything else free text; "[...]" groups that
// begin with an option are left out, the brackets of others dropped, and a
// last argument written "NAME..." repeats.
completion::Command CompletionOf(const BatchCommand &command);
// The script for "bash" or "zsh"; empty for any other shell.
QString CompletionScript(const QString &shell);

} // namespace cq
