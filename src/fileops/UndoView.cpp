/*
 * Answers questions about tree entries either straight from disk or, while planning, through two
 * maps: m_at, the paths the plan touched and what they now show, and m_states, the file states it
 * gave back. Find walks a path up to its deepest touched level to locate it. The step methods only
 * record into these maps while planning, so a real undo always reads the disk.
 */
#include "fileops/UndoView.h"

#include "fileops/RunJournal.h"
#include "platform/TreeAnchor.h"

#include <QDir>

#include <vector>

namespace cq {

namespace {

// Marker stored in m_at for a folder the plan made, told apart from an empty value (nothing there)
// and from a real disk path.
const QString kMade = QStringLiteral("\x01made");

// Strips the last component: "/a/b" gives "/a", while "/a" or "b" gives empty, which ends Find's
// upward walk.
QString Above(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QDir::separator());
    return cut <= 0 ? QString() : path.left(cut);
}

bool IsBeneath(const QString &path, const QString &folder)
{
    // The separator check keeps "/a/bc" from counting as beneath "/a/b", and the size check keeps
    // a folder from being beneath itself.
    return path.size() > folder.size() && path.startsWith(folder)
        && path.at(folder.size()) == QDir::separator();
}

} // namespace

UndoView::Place UndoView::Find(const QString &path) const
{
    Place place;
    place.disk = path;
    if (!m_planning)
        return place;
    // The deepest touched level decides: with m_at["/x"] = "/y", the path "/x/f" resolves to
    // "/y/f".
    for (QString level = path; !level.isEmpty(); level = Above(level)) {
        const auto at = m_at.find(level);
        if (at == m_at.end())
            continue;
        place.known = true;
        if (at->second == kMade) {
            // Nothing lies in a folder the plan made but what it moved there
            // (known by its own path, found before this level).
            place.made = level == path;
            place.disk.clear();
        } else {
            // An empty value (removed, or moved away) hides everything beneath that level as well.
            place.disk = at->second.isEmpty() ? QString() : at->second + path.mid(level.size());
        }
        return place;
    }
    return place;
}

QString UndoView::OnDisk(const QString &path) const
{
    return Find(path).disk;
}

bool UndoView::HoldsFolder(const QString &path) const
{
    return State(path) == QLatin1String("d");
}

QString UndoView::State(const QString &path) const
{
    // A state the plan gave back outranks whatever the disk or a move would show.
    if (const auto given = m_states.find(path); given != m_states.end())
        return given->second;
    const Place place = Find(path);
    if (place.made)
        return QStringLiteral("d");
    return place.disk.isEmpty() ? QString() : EntryState(place.disk);
}

QString UndoView::Identity(const QString &path) const
{
    const QString disk = OnDisk(path);
    return disk.isEmpty() ? QString() : EntryIdentity(disk);
}

void UndoView::Moved(const QString &from, const QString &to)
{
    if (!m_planning)
        return;
    // The source is resolved before m_at changes, so an entry moved twice still points at its
    // first disk path.
    const Place source = Find(from);
    // What the plan put beneath the entry moves along with it.
    std::vector<std::pair<QString, QString>> beneath;
    for (auto at = m_at.begin(); at != m_at.end();) {
        if (IsBeneath(at->first, from)) {
            // Touched paths under the old folder are rebased onto the new one, keeping their disk
            // targets.
            beneath.emplace_back(to + at->first.mid(from.size()), at->second);
            at = m_at.erase(at);
        } else {
            ++at;
        }
    }
    m_at[to] = source.made ? kMade : source.disk;
    for (const auto &[path, disk] : beneath)
        m_at[path] = disk;
    // Set last so that the old path shows nothing, even after the entries beneath were rebased
    // away from it.
    m_at[from] = QString();
    for (auto given = m_states.begin(); given != m_states.end();) {
        if (given->first == from || IsBeneath(given->first, from)) {
            m_states[to + given->first.mid(from.size())] = given->second;
            given = m_states.erase(given);
        } else {
            ++given;
        }
    }
}

void UndoView::ContentBack(const QString &path, const QString &state)
{
    if (m_planning)
        m_states[path] = state;
}

void UndoView::FolderMade(const QString &path)
{
    if (m_planning)
        m_at[path] = kMade;
}

void UndoView::Removed(const QString &path)
{
    if (m_planning)
        m_at[path] = QString();
}

} // namespace cq
