#pragma once
// The program speaks Russian throughout: Qt's own texts (the standard
// buttons Yes, No, OK, Cancel, the folder browser) come from Qt's Russian
// translations, whatever the desktop's language.

class QCoreApplication;
class QTranslator;

namespace cq {

// Installs Qt's Russian translations on app, which owns the translator
// returned. nullptr when they are not installed on this system: the
// standard texts then stay in English.
QTranslator *InstallRussianQtTranslations(QCoreApplication &app);

} // namespace cq
