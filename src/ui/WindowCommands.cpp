#include "ui/WindowCommands.h"

#include "core/Frontend.h"

namespace cq {

QString CommandNotReadyText()
{
    return QStringLiteral("Эта команда в этой версии программы ещё не готова.");
}

WindowCommand NotReadyCommand()
{
    return [](CommandContext &context) {
        context.frontend.message(CaptionMessage(), CommandNotReadyText(),
                                 MessageIcon::Information);
    };
}

WindowCommands DefaultWindowCommands()
{
    WindowCommands commands;
    for (int mode = 0; mode < 3; ++mode) {
        commands.scan[mode] = NotReadyCommand();
        commands.execute[mode] = NotReadyCommand();
    }
    commands.correctCueCase = NotReadyCommand();
    commands.correctCueImages = NotReadyCommand();
    commands.arrangeContent = NotReadyCommand();
    commands.freeDb = NotReadyCommand();
    commands.editRow = NotReadyCommand();
    commands.setValueForSelection = NotReadyCommand();
    commands.findReplace = NotReadyCommand();
    return commands;
}

} // namespace cq
