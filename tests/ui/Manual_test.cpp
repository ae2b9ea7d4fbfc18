// The user's manual behind F1: where the window looks for it (beside the
// program, where the package installs it), what it says when it is missing
// or when the desktop has no viewer for it, that an existing manual goes to
// the desktop's viewer, and that the pages in doc/manual hold together (every
// picture and link they use exists, every picture is used, every settings key
// is described).

#include "core/Frontend.h"
#include "platform/ProgramFolder.h"
#include "support/QuillonRun.h"
#include "support/ScriptedFrontend.h"
#include "ui/AlbumGrid.h"
#include "ui/Launchers.h"
#include "ui/TfmMain.h"
#include "ui/UiTestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace cq;

namespace {

QString MissingText(const QString &path)
{
    return QStringLiteral("Файл справки [") + path + QStringLiteral("] не найден!");
}

// Takes the file URLs the desktop would open, so no browser starts.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public slots:
    void Open(const QUrl &url) { opened << url; }
};

// The desktop as xdg-mime sees it, for the test's time: no desktop session,
// no system lists, only what the test puts into its own folders.
class FakeDesktop
{
public:
    FakeDesktop()
    {
        for (const char *name : kSaved)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
        const QString kinds[] = {QStringLiteral("config"), QStringLiteral("data"),
                                 QStringLiteral("sys"), QStringLiteral("sys")};
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(m_root.filePath(kinds[i]));
            qputenv(kFolders[i], QFile::encodeName(m_root.filePath(kinds[i])));
        }
    }
    ~FakeDesktop()
    {
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    // Installs a program that declares itself the viewer of HTML pages.
    void AddHtmlViewer() const
    {
        const QString folder = m_root.filePath(QStringLiteral("data/applications"));
        QDir().mkpath(folder);
        QFile entry(folder + QStringLiteral("/test-viewer.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\n"
                    "MimeType=text/html;\n");
    }

private:
    static constexpr const char *kFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                               "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
    static constexpr const char *kSaved[] = {
        "XDG_CONFIG_HOME",  "XDG_DATA_HOME",       "XDG_CONFIG_DIRS",
        "XDG_DATA_DIRS",    "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
        "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID"};
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
    QTemporaryDir m_root;
};

bool HaveXdgMime()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString ManualFolder()
{
    return QStringLiteral(CQ_SOURCE_DIR) + QStringLiteral("/doc/manual");
}

QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList ManualPages()
{
    return QDir(ManualFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(ManualHelp, LooksForManualIndexBesideTheProgram)
{
    EXPECT_EQ(HelpPath(), QDir::toNativeSeparators(ProgramFolder() + "/manual/index.html"));
    EXPECT_EQ(HelpPathIn(QStringLiteral("/opt/cq")),
              QDir::toNativeSeparators("/opt/cq/manual/index.html"));
    // The build puts the manual where the built program looks for it.
    EXPECT_TRUE(QFileInfo(HelpPathIn(QStringLiteral(CQ_BIN_DIR))).isFile())
        << qPrintable(HelpPathIn(QStringLiteral(CQ_BIN_DIR)));
}

// An installed program lives in <prefix>/lib/cq-quillon and its manual in
// <prefix>/share/doc/cq-quillon/manual; a manual beside the program (a build
// folder) comes first.
TEST(ManualHelp, FindsTheManualWhereThePackagePutsIt)
{
    struct Case
    {
        const char *what;
        bool marked, beside, shared;
        const char *expected;
    };
    const Case cases[] = {
        {"installed, manual in share/doc", true, false, true, "share"},
        {"installed, no manual: names share/doc", true, false, false, "share"},
        {"a build folder, no manual: names its own", false, false, false, "beside"},
        {"both: the one beside the program", false, true, true, "beside"},
        {"unmarked program, manual in share/doc", false, false, true, "share"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString program = prefix.filePath(QStringLiteral("lib/cq-quillon"));
        ASSERT_TRUE(QDir().mkpath(program));
        const QString beside = program + QStringLiteral("/manual/index.html");
        const QString shared = prefix.filePath(
            QStringLiteral("share/doc/cq-quillon/manual/index.html"));
        if (c.marked)
            WriteFile(program + QStringLiteral("/installed-copy.txt"), "x");
        if (c.beside)
            WriteFile(beside, "<html></html>");
        if (c.shared)
            WriteFile(shared, "<html></html>");
        EXPECT_EQ(HelpPathIn(QDir::toNativeSeparators(program)),
                  QDir::toNativeSeparators(
                      QLatin1String(c.expected) == QLatin1String("share") ? shared : beside));
    }
}

TEST(ManualHelp, MissingManualIsNamedInTheMessage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No manual folder at all, and a folder where the page should be.
    const QString none = HelpPathIn(folder.path());
    const QString dirInstead = HelpPathIn(folder.filePath(QStringLiteral("other")));
    ASSERT_TRUE(QDir().mkpath(dirInstead));
    UrlCatcher desktop;
    for (const QString &path : {none, dirInstead}) {
        test::ScriptedFrontend frontend;
        OpenHelp(path, frontend);
        ASSERT_EQ(frontend.Entries().size(), 1u) << qPrintable(path);
        const auto &box = frontend.Entries()[0];
        EXPECT_EQ(box.caption, QStringLiteral("Сообщение"));
        EXPECT_EQ(box.text, MissingText(path));
        EXPECT_EQ(box.icon, MessageIcon::Warning);
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(ManualHelp, ExistingManualGoesToTheDesktopsViewer)
{
    if (!HaveXdgMime())
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = HelpPathIn(folder.path());
    WriteFile(path, "<html></html>");

    FakeDesktop session;
    session.AddHtmlViewer();
    UrlCatcher desktop;
    test::ScriptedFrontend frontend;
    OpenHelp(path, frontend);
    EXPECT_TRUE(frontend.Entries().empty());
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(path));
}

// A desktop without a viewer of HTML pages would show the page's source in
// a text editor, or nothing: F1 says where the manual is instead.
TEST(ManualHelp, WithoutAViewerTheMessageSaysWhereTheManualIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = HelpPathIn(folder.path());
    WriteFile(path, "<html></html>");

    FakeDesktop session; // no program takes text/html
    UrlCatcher desktop;
    test::ScriptedFrontend frontend;
    OpenHelp(path, frontend);
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(frontend.Entries().size(), 1u);
    const auto &box = frontend.Entries()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(box.text,
              QStringLiteral("Не найдена программа для просмотра справки (веб-браузер).\n"
                             "Откройте в браузере файл:\n")
                  + path);
    EXPECT_EQ(box.icon, MessageIcon::Information);
}

TEST(ManualHelp, F1InTheWindowNamesTheManualBesideTheProgram)
{
    // The test program's folder holds no manual, so F1 must say which file it
    // looked for.
    ASSERT_FALSE(QFileInfo::exists(HelpPath()));
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    MainWindowOptions options;
    options.settingsFolder = settings.path();
    TfmMain w(options);
    test::BoxWatcher boxes;
    test::SendKey(w.Grid(), Qt::Key_F1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(boxes.Boxes()[0].text, MissingText(HelpPath()));
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
}

// Every src and href of every page that points into the manual names an
// existing file, and its #fragment an id in that page; every picture loads.
TEST(ManualContent, EveryPictureAndLinkOfThePagesExists)
{
    const QStringList pages = ManualPages();
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    const QRegularExpression reference(QStringLiteral(R"re((?:src|href)\s*=\s*"([^"]*)")re"));
    const QRegularExpression ids(QStringLiteral(R"re(\bid\s*=\s*"([^"]+)")re"));
    const QDir manual(ManualFolder());
    int local = 0;
    for (const QString &name : pages) {
        const QString text = ReadText(manual.filePath(name));
        ASSERT_FALSE(text.isEmpty()) << qPrintable(name);
        for (const auto &match : reference.globalMatch(text)) {
            const QString target = match.captured(1);
            if (target.contains(QLatin1Char(':'))) // http:, https:, mailto:
                continue;
            ++local;
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString fragment = target.section(QLatin1Char('#'), 1);
            const QString targetPath = manual.filePath(file.isEmpty() ? name : file);
            ASSERT_TRUE(QFileInfo(targetPath).isFile())
                << qPrintable(name) << " -> " << qPrintable(target);
            if (targetPath.endsWith(QLatin1String(".png"))) {
                EXPECT_FALSE(QImage(targetPath).isNull()) << qPrintable(target);
            }
            if (!fragment.isEmpty()) {
                QSet<QString> known;
                for (const auto &id : ids.globalMatch(ReadText(targetPath)))
                    known << id.captured(1);
                EXPECT_TRUE(known.contains(fragment))
                    << qPrintable(name) << " -> " << qPrintable(target);
            }
        }
    }
    EXPECT_GT(local, 20); // the table of contents alone links every section
}

TEST(ManualContent, EveryPictureTakenIsShown)
{
    QString all;
    for (const QString &name : ManualPages())
        all += ReadText(ManualFolder() + QLatin1Char('/') + name);
    QDirIterator pictures(ManualFolder() + QStringLiteral("/images"), {QStringLiteral("*.png")});
    int count = 0;
    while (pictures.hasNext()) {
        const QString name = QFileInfo(pictures.next()).fileName();
        ++count;
        EXPECT_TRUE(all.contains(QStringLiteral("\"images/") + name + QLatin1Char('"')))
            << "no page shows images/" << qPrintable(name);
    }
    EXPECT_GT(count, 0);
}

// The settings chapter names every section and key the program reads, as the
// program itself prints them.
TEST(ManualContent, EverySettingsKeyIsDescribed)
{
    const test::QuillonRun run = test::RunQuillon(
        {QStringLiteral("--batch"), QStringLiteral("settings")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QString manual = ReadText(ManualFolder() + QStringLiteral("/index.html"));
    const QRegularExpression line(QStringLiteral(R"(^(?:\[(\w+)\]|(\w+)=))"),
                                  QRegularExpression::MultilineOption);
    QStringList missing;
    for (const auto &match : line.globalMatch(run.out)) {
        QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // List keys are numbered entries (Mask0, Ext12): their section is described.
        if (name.contains(QRegularExpression(QStringLiteral(R"(^(Mask|Ext)\d+$)"))))
            continue;
        if (!manual.contains(QStringLiteral("<code>") + name + QStringLiteral("</code>")))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QStringLiteral(", ")));
}

#include "Manual_test.moc"
