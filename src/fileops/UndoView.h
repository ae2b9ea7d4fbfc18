#pragma once
// What an undo sees of the tree while it works through a run's changes: the
// disk itself, or, while it only plans (a dry run, or the check made before
// any change), the disk as the steps planned so far would leave it. A plan
// keeps where each moved entry lies now and which folders it made or removed,
// so that every later step is judged as the real undo would judge it.

#include <QString>

#include <map>

namespace cq {

class UndoView
{
public:
    explicit UndoView(bool planning) : m_planning(planning) { }

    bool Planning() const { return m_planning; }

    // The entry at path as the journal states it (RunJournal.h's EntryState),
    // empty when there is none.
    QString State(const QString &path) const;
    // Its identity (EntryIdentity); empty for none, and for a folder the
    // plan made.
    QString Identity(const QString &path) const;
    // The path on disk that holds what the view shows at path: path itself
    // unless the plan moved it; empty when the view holds nothing there or
    // only a folder the plan made.
    QString OnDisk(const QString &path) const;
    bool HoldsFolder(const QString &path) const;

    // Steps a plan takes (nothing on disk changes); a real undo notes nothing.
    void Moved(const QString &from, const QString &to);
    void FolderMade(const QString &path);
    void Removed(const QString &path);
    // The file's old content and time given back: it shows that state now.
    void ContentBack(const QString &path, const QString &state);

private:
    // Where a path lies on disk: the nearest level the plan knows, with the
    // rest of the path beneath it.
    struct Place
    {
        bool known = false; // a level of the path was touched by the plan
        bool made = false;  // the path is a folder the plan made
        QString disk;       // empty: nothing there
    };
    Place Find(const QString &path) const;

    bool m_planning;
    // Paths the plan touched -> the disk path they show ("" nothing, kMade a
    // folder it made).
    std::map<QString, QString> m_at;
    // Files whose content the plan gave back -> the state they show then.
    std::map<QString, QString> m_states;
};

} // namespace cq
