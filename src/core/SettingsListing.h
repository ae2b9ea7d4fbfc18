#pragma once
// The settings as a complete Settings.ini a person reads and edits: every
// section and key the program writes, in the file's order, each under a
// short comment (a line starting with ';', which loading skips). Loading the
// text back gives the same settings.

#include <QString>

namespace cq {

struct SettingsModel;

QString CommentedSettingsText(const SettingsModel &model);

} // namespace cq
