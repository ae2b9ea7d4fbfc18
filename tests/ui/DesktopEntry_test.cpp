// The "Open with CQ_Quillon" folder entry, checked with the tools that decide
// what opens a folder: xdg-mime (what xdg-open uses outside a known desktop)
// and GIO (gio open, the GTK file managers). Whatever the system's folder
// handler is, adding the entry and removing it again must leave it so, while
// GIO offers the entry for folders as long as it is there.

#include "support/TempTree.h"
#include "ui/DesktopEntry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

namespace cq {
namespace {

using test::TempTree;

const QByteArray kFiler = "[Desktop Entry]\nType=Application\nName=Filer\nExec=true %U\n"
                          "MimeType=inode/directory;\n";
const QByteArray kOther = "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\n"
                          "MimeType=inode/directory;text/plain;\n";
// What an earlier version wrote: the entry declared the folder type itself.
const QByteArray kOldEntry = "[Desktop Entry]\nType=Application\nName=Open with CQ_Quillon\n"
                             "Exec=true %f\nMimeType=inode/directory;\nNoDisplay=true\n";
const QByteArray kUserList = "# mine\n[Default Applications]\ninode/directory=other.desktop;\n"
                             "text/plain=other.desktop\n\n[Added Associations]\n"
                             "text/plain=filer.desktop;\n";

// The XDG folders of a made-up system and user, in force while it lives.
class XdgHome
{
public:
    XdgHome()
    {
        Set("XDG_DATA_HOME", m_tree.Path(QStringLiteral("user/data")));
        Set("XDG_CONFIG_HOME", m_tree.Path(QStringLiteral("user/config")));
        Set("XDG_DATA_DIRS", m_tree.Path(QStringLiteral("system/data")));
        Set("XDG_CONFIG_DIRS", m_tree.Path(QStringLiteral("system/config")));
        Set("XDG_CURRENT_DESKTOP", QString());
        Set("DESKTOP_SESSION", QString());
        Set("KDE_FULL_SESSION", QString());
        Set("GNOME_DESKTOP_SESSION_ID", QString());
    }
    ~XdgHome()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    XdgHome(const XdgHome &) = delete;
    XdgHome &operator=(const XdgHome &) = delete;

    const TempTree &Tree() const { return m_tree; }

    // The MIME caches brought up to date, as a desktop does after a change.
    void UpdateCaches() const
    {
        for (const char *folder : {"user/data/applications", "system/data/applications"}) {
            const QString path = m_tree.Folder(QString::fromLatin1(folder));
            QProcess::execute(QStringLiteral("update-desktop-database"), {path});
        }
    }
    // The folder handler as xdg-mime names it ("" for none).
    QString XdgDefault() const
    {
        return Run(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"),
                    QStringLiteral("inode/directory")})
            .trimmed();
    }
    // gio mime's report: its first line names the default.
    QString GioReport() const
    {
        return Run(QStringLiteral("gio"),
                   {QStringLiteral("mime"), QStringLiteral("inode/directory")});
    }
    QString GioDefault() const
    {
        const QString first = GioReport().section(QLatin1Char('\n'), 0, 0);
        return first.startsWith(QLatin1String("Default application"))
            ? first.section(QStringLiteral(": "), 1).trimmed()
            : QString();
    }

private:
    void Set(const char *name, const QString &value)
    {
        m_saved.emplace(QByteArray(name), qgetenv(name));
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    static QString Run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TempTree m_tree;
    std::map<QByteArray, QByteArray> m_saved;
};

bool ToolsPresent()
{
    for (const char *tool : {"xdg-mime", "gio", "update-desktop-database"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

struct Case
{
    const char *name;
    std::map<QString, QByteArray> files; // relative to the temporary folder
    const char *handler;                 // what opens a folder throughout
    bool handlerBefore;                  // the handler is so before the entry is added
};

TEST(FolderEntry, NeverChangesWhatOpensAFolder)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "xdg-mime, gio or update-desktop-database missing";
    const std::vector<Case> cases {
        {"a file manager that only lists the type",
         {{QStringLiteral("system/data/applications/filer.desktop"), kFiler}},
         "filer.desktop",
         true},
        {"a desktop-wide default among two",
         {{QStringLiteral("system/data/applications/filer.desktop"), kFiler},
          {QStringLiteral("system/data/applications/other.desktop"), kOther},
          {QStringLiteral("system/config/mimeapps.list"),
           "[Default Applications]\ninode/directory=other.desktop;\n"}},
         "other.desktop",
         true},
        {"the user's own choice, with other lines",
         {{QStringLiteral("system/data/applications/filer.desktop"), kFiler},
          {QStringLiteral("system/data/applications/other.desktop"), kOther},
          {QStringLiteral("user/config/mimeapps.list"), kUserList}},
         "other.desktop",
         true},
        {"nothing opens folders", {}, "", true},
        {"an entry an earlier version left",
         {{QStringLiteral("system/data/applications/filer.desktop"), kFiler},
          {QStringLiteral("user/data/applications/cq_quillon-open-folder.desktop"), kOldEntry}},
         "filer.desktop",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XdgHome home;
        for (const auto &[path, text] : c.files)
            home.Tree().File(path, text);
        home.UpdateCaches();
        const QString handler = QString::fromLatin1(c.handler);
        const QByteArray userList = home.Tree().Read(QStringLiteral("user/config/mimeapps.list"));
        if (c.handlerBefore) {
            EXPECT_EQ(home.XdgDefault(), handler);
            EXPECT_EQ(home.GioDefault(), handler);
        }

        // GIO passes over an entry whose program is missing.
        ASSERT_TRUE(AddFolderEntry(QStandardPaths::findExecutable(QStringLiteral("true"))));
        home.UpdateCaches();
        EXPECT_EQ(home.XdgDefault(), handler);
        EXPECT_EQ(home.GioDefault(), handler);
        // Offered for folders wherever something else opens them.
        EXPECT_EQ(home.GioReport().contains(QLatin1String("cq_quillon-open-folder.desktop")),
                  !handler.isEmpty())
            << home.GioReport().toStdString();

        ASSERT_TRUE(RemoveFolderEntry());
        home.UpdateCaches();
        EXPECT_EQ(home.XdgDefault(), handler);
        EXPECT_EQ(home.GioDefault(), handler);
        EXPECT_FALSE(home.GioReport().contains(QLatin1String("cq_quillon")));
        EXPECT_EQ(home.Tree().Read(QStringLiteral("user/config/mimeapps.list")).toStdString(),
                  userList.toStdString());
        EXPECT_FALSE(home.Tree().Exists(
            QStringLiteral("user/data/applications/cq_quillon-open-folder.desktop")));
    }
}

// Adding twice names the entry once; removing keeps every line the user had.
TEST(FolderEntry, AddIsIdempotentAndRemoveKeepsTheUsersLines)
{
    XdgHome home;
    home.Tree().File(QStringLiteral("system/data/applications/filer.desktop"), kFiler);
    home.Tree().File(QStringLiteral("user/config/mimeapps.list"), kUserList);
    ASSERT_TRUE(AddFolderEntry(QStringLiteral("/opt/cq/CQ_Quillon")));
    ASSERT_TRUE(AddFolderEntry(QStringLiteral("/opt/cq/CQ_Quillon")));
    const QString list = QString::fromUtf8(
        home.Tree().Read(QStringLiteral("user/config/mimeapps.list")));
    EXPECT_EQ(list.count(QLatin1String("cq_quillon-open-folder.desktop")), 1) << list.toStdString();
    EXPECT_TRUE(list.contains(QLatin1String("[Added Associations]\ntext/plain=filer.desktop;\n"
                                            "inode/directory=cq_quillon-open-folder.desktop;\n")))
        << list.toStdString();
    const QString entry = QString::fromUtf8(
        home.Tree().Read(QStringLiteral("user/data/applications/cq_quillon-open-folder.desktop")));
    EXPECT_TRUE(entry.contains(QLatin1String("Exec=\"/opt/cq/CQ_Quillon\" %f\n")));
    EXPECT_FALSE(entry.contains(QLatin1String("MimeType")));
    ASSERT_TRUE(RemoveFolderEntry());
    ASSERT_TRUE(RemoveFolderEntry());
    EXPECT_EQ(home.Tree().Read(QStringLiteral("user/config/mimeapps.list")).toStdString(),
              kUserList.toStdString());
}

} // namespace
} // namespace cq
