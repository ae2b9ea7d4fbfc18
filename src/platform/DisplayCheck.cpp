/*
 * Turns Qt's abort on a missing or silent window system into one line and exit status 2. The
 * environment checks read QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, and WindowSystemGuard
 * installs HoldOrFail as Qt's message handler while the application object is built. Qt takes a
 * plain function, so the handler and the guard share one function-local GuardState: the
 * constructor fills it, the handler queues messages or exits, and the destructor restores the old
 * handler and replays the queue.
 */
#include "platform/DisplayCheck.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace cq {

namespace {

// A variable set to the empty string counts as unset, so DISPLAY= does not claim a display.
bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The guard's state: Qt takes a plain function as its message handler.
struct GuardState
{
    QByteArray failureLine;
    QList<HeldMessage> held;
    QtMessageHandler previous = nullptr;
};

GuardState &State()
{
    static GuardState state;
    return state;
}

void HoldOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    GuardState &state = State();
    if (type == QtFatalMsg) {
        std::fwrite(state.failureLine.constData(), 1, std::size_t(state.failureLine.size()),
                    stderr);
        std::fflush(stderr);
        std::_Exit(2); // nothing of the half-made application object may run on
    }
    // Copied, so the held message owns its category text.
    state.held.append({type, QByteArray(context.category), text});
}

} // namespace

bool DisplayAvailable()
{
#if defined(_WIN32) || defined(__APPLE__)
    return true; // the desktop is always there
#else
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#endif
}

QString WindowSystemSettings()
{
    QStringList settings;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!IsSet(name))
            continue;
        QString value = QString::fromLocal8Bit(std::getenv(name));
        for (QChar &c : value) {
            // C0 controls and DEL become '?': DISPLAY set to ":0\n" shows as DISPLAY=:0?.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char('?');
        }
        settings << QString::fromLatin1(name) + QLatin1Char('=') + value;
    }
    return settings.join(QStringLiteral(", "));
}

WindowSystemGuard::WindowSystemGuard(const QString &failureLine)
{
    State().failureLine = failureLine.toUtf8();
    State().held.clear();
    State().previous = qInstallMessageHandler(HoldOrFail);
}

WindowSystemGuard::~WindowSystemGuard()
{
    GuardState &state = State();
    // The old handler comes back before the replay, so qt_message_output hands the held messages
    // to it instead of queuing them again.
    qInstallMessageHandler(state.previous);
    for (const HeldMessage &message : std::as_const(state.held)) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isEmpty() ? nullptr
                                                                    : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    state.held.clear();
}

} // namespace cq
