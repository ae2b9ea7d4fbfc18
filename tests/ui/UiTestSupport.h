#pragma once
// Helpers for the window tests: a table laid out as a scan lays it out, and a
// watcher that answers the message boxes the window opens and records them.

#include "core/AlbumTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <vector>

namespace cq::test {

// A key pressed and released on a widget, or on a window, which hands it to
// its focus widget as a keyboard's key.
inline void SendKey(QObject *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Album i has Path "<root>/A<i>" and name "A<i>", its tracks "<root>/A<i>/<j>.mp3";
// a separator row between albums, every row with a check box in the given state.
inline void FillAlbums(AlbumTable &t, const std::vector<int> &trackCounts, bool checked,
                       const QString &root = QStringLiteral("/m"))
{
    const int path = PathColumn(t.Mode());
    const int name = NameColumn(t.Mode());
    t.BeginUpdate();
    t.SetRowCount(2);
    for (std::size_t i = 0; i < trackCounts.size(); ++i) {
        const int album = t.LastRow();
        const bool more = i + 1 < trackCounts.size();
        t.SetRowBackground(album, TableColors::AlbumRow);
        t.SetIcon(TypeColumn(t.Mode()), album, TableIcons::Album);
        t.AddCheckBox(album, checked);
        t.SetCell(path, album, QStringLiteral("%1/A%2").arg(root).arg(i));
        t.SetCell(name, album, QStringLiteral("A%1").arg(i));
        t.SetRowCount(t.RowCount() + trackCounts[i] + (more ? 1 : 0));
        for (int j = 0; j < trackCounts[i]; ++j) {
            t.AddCheckBox(album + 1 + j, checked);
            t.SetCell(path, album + 1 + j, QStringLiteral("%1/A%2/%3.mp3").arg(root).arg(i).arg(j));
            t.SetCell(name, album + 1 + j, QStringLiteral("%1").arg(j));
        }
        if (more)
            t.MakeSeparator(t.LastRow());
        t.AddNode(album, trackCounts[i] + 1);
        if (more)
            t.AppendRow();
    }
    t.EndUpdate();
}

// Answers every message box that becomes the active modal widget: questions
// with the scripted answers in order (No once they are used up), messages
// with OK. What it saw stays for the test.
class BoxWatcher
{
public:
    struct Box
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    BoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    void Answer(bool yes) { m_answers.push_back(yes); }
    const std::vector<Box> &Boxes() const { return m_boxes; }

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_boxes.push_back(Box {box->windowTitle(), box->text(), box->icon()});
        QAbstractButton *button = box->button(QMessageBox::Ok);
        if (box->button(QMessageBox::Yes) || box->button(QMessageBox::Cancel)) {
            const bool yes = !m_answers.empty() && m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(yes ? QMessageBox::Ok : QMessageBox::Cancel);
        }
        if (button)
            button->click();
        else
            box->reject();
    }

    QTimer m_timer;
    std::deque<bool> m_answers;
    std::vector<Box> m_boxes;
};

} // namespace cq::test
