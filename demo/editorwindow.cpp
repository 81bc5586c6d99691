// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "editorwindow.h"

#include "hostformatruns.h"
#include "hosttheme.h"
#include "numberededitor.h"
#include "sourcefile.h"
#include "syntaxhighlighterplugin.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextStream>
#include <QTranslator>

using namespace Pysh;

namespace {
// Runs a main window around one text editor whose contents are coloured by the highlighter the
// plugin creates. The constructor's text and the files read by openFile reach the editor through
// showText; reload and the file dialog go through openFile, which changes neither the text nor the
// remembered path when reading fails. A theme switch travels from the shared HostTheme variant to
// the plugin's formats, the highlighter and then the palettes, in that order. Translation catalogs
// come from resource names built from these three constants, and the window keeps at most one
// installed.
const QString catalogDirectory = QStringLiteral(":/msg/translations");
const QString catalogPrefix = QStringLiteral("PythonSyntaxHighlighter_");
const QString catalogSuffix = QStringLiteral(".qm");
} // namespace

EditorWindow::EditorWindow(SyntaxHighlighterPlugin *plugin, const QString &title,
                           const QString &text, QWidget *parent)
    : QMainWindow(parent)
    , plugin(plugin)
    , edit(new NumberedEditor(this))
    , highlighter(nullptr)
    , sizeLimit(SourceFile::defaultSizeLimit)
{
    edit->setBaseFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    showText(title, text);
    setCentralWidget(edit);

    // The highlighter belongs to the editor's document.
    highlighter = plugin->createSyntaxHighlighter(edit);

    // Menus come first because applyPalette hands its palette to the QMenu children that exist
    // when it runs.
    createMenus();
    applyPalette();

    // Permanent, so that menu hints and messages do not replace it.
    pluginLabel = new QLabel(
            QStringLiteral("%1 %2").arg(plugin->getTitle(), plugin->getPrintableVersion()), this);
    statusBar()->addPermanentWidget(pluginLabel);
}

EditorWindow::~EditorWindow()
{
    // The catalog's data lives in the plugin, which may be unloaded next.
    removeCatalog();
}

QPlainTextEdit *EditorWindow::editor() const
{
    return edit;
}

void EditorWindow::showText(const QString &title, const QString &text)
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(title, plugin->getLanguageName()));
    edit->setPlainText(text);
}

// Remembers the path and the limit for later reads without reading anything itself. An empty path
// means the text has no file, and Reload is disabled for it.
void EditorWindow::setSourceFile(const QByteArray &path, qint64 limit)
{
    file = path;
    sizeLimit = limit;
    if (reloadAction)
        reloadAction->setEnabled(!file.isEmpty());
}

bool EditorWindow::openFile(const QByteArray &path)
{
    SourceFile source;
    source.setMemoryPerByte(memoryPerByte);
    // read runs only after open has succeeded. On failure the reason stays in error, where
    // chooseFile and the Reload action pick it up for their message boxes.
    if (!source.open(path, sizeLimit) || !source.read()) {
        error = source.errorString();
        statusBar()->showMessage(tr("Cannot open %1: %2").arg(QFile::decodeName(path), error));
        return false;
    }
    error.clear();
    showText(QFileInfo(QFile::decodeName(path)).fileName(), source.text());
    // Reached only after a successful read, so a failed open leaves Reload on the former file.
    // When reload is the caller, path refers to the member file itself, so file must not be
    // cleared or changed earlier in this method.
    setSourceFile(path, sizeLimit);
    statusBar()->showMessage(
            source.warning().isEmpty()
                    ? tr("Opened %1").arg(QFile::decodeName(path))
                    : tr("Opened %1: %2").arg(QFile::decodeName(path), source.warning()));
    return true;
}

bool EditorWindow::reload()
{
    if (file.isEmpty())
        return false;
    // Where the reader was, as near as the new text allows.
    const int position = edit->textCursor().position();
    // Cursor and scroll position are both taken before openFile, since setPlainText puts the
    // cursor back at the start.
    const int scrolled = edit->verticalScrollBar()->value();
    if (!openFile(file))
        return false;
    QTextCursor cursor = edit->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less: for a new text of abc the count is 4, and an old position of 10 becomes 3.
    cursor.setPosition(qMin(position, edit->document()->characterCount() - 1));
    edit->setTextCursor(cursor);
    // Set after the cursor, because placing the cursor can scroll it into view. The scroll bar
    // clamps the value if the new text is shorter.
    edit->verticalScrollBar()->setValue(scrolled);
    return true;
}

void EditorWindow::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(
            this, tr("Open a Python file"),
            file.isEmpty() ? QString() : QFileInfo(QFile::decodeName(file)).path(),
            tr("Python files (*.py *.pyw *.pyi);;All files (*)"));
    if (path.isEmpty())
        return;
    if (!openFile(QFile::encodeName(path)))
        showError(tr("Open a Python file"), tr("Cannot open %1: %2").arg(path, error));
}

void EditorWindow::showError(const QString &title, const QString &text)
{
    // Modal to the window, without an event loop of its own.
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void EditorWindow::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    QAction *openAction = fileMenu->addAction(tr("&Open..."), this, &EditorWindow::chooseFile);
    openAction->setShortcut(QKeySequence::Open);
    reloadAction = fileMenu->addAction(tr("&Reload"), this, [this] {
        if (!reload())
            showError(tr("Reload a Python file"),
                      tr("Cannot reload %1: %2").arg(QFile::decodeName(file), error));
    });
    reloadAction->setShortcut(QKeySequence::Refresh);
    reloadAction->setEnabled(!file.isEmpty());
    fileMenu->addSeparator();
    QAction *quitAction = fileMenu->addAction(tr("&Quit"), this, &QWidget::close);
    quitAction->setShortcut(QKeySequence::Quit);

    QMenu *viewMenu = menuBar()->addMenu(tr("&View"));
    QAction *zoomIn = viewMenu->addAction(tr("Zoom &In"), this,
                                          [this] { edit->setZoom(edit->zoom() + 1); });
    // Ctrl+= too: on many keyboards + needs Shift.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction *zoomOut = viewMenu->addAction(tr("Zoom &Out"), this,
                                           [this] { edit->setZoom(edit->zoom() - 1); });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    QAction *actualSize
            = viewMenu->addAction(tr("&Actual Size"), this, [this] { edit->setZoom(0); });
    actualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    viewMenu->addSeparator();
    darkAction = viewMenu->addAction(tr("&Dark theme"));
    darkAction->setCheckable(true);
    // Set before the connection below, so that the starting state does not run setDarkTheme while
    // the window is being built.
    darkAction->setChecked(HostTheme::variant() == HostTheme::Dark);
    connect(darkAction, &QAction::toggled, this, &EditorWindow::setDarkTheme);

    QMenu *languageMenu = menuBar()->addMenu(tr("&Language"));
    catalogGroup = new QActionGroup(this);
    // Each entry carries its locale as data, which the triggered handler passes to setCatalog; the
    // empty locale of the first entry means removing the catalog.
    const auto addCatalogAction = [&](const QString &label, const QString &locale) {
        QAction *action = languageMenu->addAction(label);
        action->setCheckable(true);
        action->setData(locale);
        catalogGroup->addAction(action);
        return action;
    };
    addCatalogAction(tr("No catalog"), QString())->setChecked(true);
    languageMenu->addSeparator();
    for (const QString &locale : catalogLocales()) {
        const QString language = QLocale(locale).nativeLanguageName();
        addCatalogAction(language.isEmpty() ? locale
                                            : QStringLiteral("%1 (%2)").arg(locale, language),
                         locale);
    }
    // triggered answers a chosen entry, not setChecked, so the initial tick above and the ones
    // setCatalog makes do not install anything.
    connect(catalogGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { setCatalog(action->data().toString()); });
}

bool EditorWindow::isDarkTheme() const
{
    return HostTheme::variant() == HostTheme::Dark;
}

// The variant must change first, since the steps after it work from it. Rehighlighting before
// refreshFormats would colour the text with the formats of the former theme.
void EditorWindow::setDarkTheme(bool dark)
{
    HostTheme::setVariant(dark ? HostTheme::Dark : HostTheme::Light);
    // The plugin copies the formats; it has to be told to fetch them again.
    plugin->refreshFormats();
    if (highlighter)
        highlighter->rehighlight();
    applyPalette();

    // When code rather than the menu calls this method, ticking the action would emit toggled and
    // enter it a second time.
    const QSignalBlocker blocker(darkAction);
    darkAction->setChecked(dark);
}

void EditorWindow::applyPalette()
{
    // The whole application follows the theme, menus and status bar included.
    static const QPalette light = QApplication::palette();
    // Starts from the palette saved on the first call, before this method has set any, so a switch
    // back to light carries no dark colours over.
    QPalette palette = light;
    if (isDarkTheme()) {
        const QColor window(0x2d, 0x2d, 0x2d);
        const QColor text(0xe0, 0xe0, 0xe0);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
            palette.setColor(role, window);
            palette.setColor(QPalette::Disabled, role, window);
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::BrightText}) {
            palette.setColor(role, text);
        }
        // setColor without a group writes every colour group, Disabled included, so these greys
        // must follow the loop above or it would overwrite them.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        palette.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
        palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
        palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
        palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
        palette.setColor(QPalette::Shadow, Qt::black);
        palette.setColor(QPalette::ToolTipBase, window);
        palette.setColor(QPalette::ToolTipText, text);
        palette.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
        palette.setColor(QPalette::HighlightedText, Qt::white);
    } else {
        palette.setColor(QPalette::Base, Qt::white);
    }
    // The editor's text in the theme's plain text colour.
    palette.setColor(QPalette::Text, HostTheme::format(HostTheme::Foreground).foreground().color());
    QApplication::setPalette(palette);
    setPalette(palette);
    // Menus are windows of their own, which the platform theme may give a
    // palette of their own: neither the window's nor the application's
    // palette reaches them.
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setPalette(palette);
    edit->margin()->update();
}

QStringList EditorWindow::catalogLocales()
{
    QStringList locales;
    const QStringList files = QDir(catalogDirectory)
                                      .entryList({catalogPrefix + QLatin1Char('*') + catalogSuffix},
                                                 QDir::Files, QDir::Name);
    // Cuts the locale out of the name: PythonSyntaxHighlighter_no_NO.qm has 32 characters, and
    // taking off 24 for the prefix and 3 for the suffix leaves the 5 of no_NO.
    for (const QString &file : files)
        locales.append(file.mid(catalogPrefix.size(),
                                file.size() - catalogPrefix.size() - catalogSuffix.size()));
    return locales;
}

QString EditorWindow::catalogPath(const QString &locale)
{
    return catalogDirectory + QLatin1Char('/') + catalogPrefix + locale + catalogSuffix;
}

QString EditorWindow::catalogFor(const QString &language)
{
    // Some catalogs are named after locales Qt names otherwise (no_NO, kaa):
    // those the lookup by locale never finds.
    if (QFile::exists(catalogPath(language)))
        return language;
    // Without a suffix, so that the lookup does not fall back to the catalog
    // without a locale.
    QTranslator probe;
    // The lookup also tries shorter names, so de_AT can end at a catalog named de. That is why the
    // result is read from the file it found and not from the language asked for.
    if (!probe.load(QLocale(language), QStringLiteral("PythonSyntaxHighlighter"),
                    QStringLiteral("_"), catalogDirectory)) {
        return QString();
    }
    const QString name = QFileInfo(probe.filePath()).fileName();
    if (!name.startsWith(catalogPrefix) || !name.endsWith(catalogSuffix))
        return QString();
    return name.mid(catalogPrefix.size(),
                    name.size() - catalogPrefix.size() - catalogSuffix.size());
}

bool EditorWindow::setCatalog(const QString &language)
{
    // Done before the new catalog is looked up, so a language without one ends with no catalog
    // installed, not with the former one.
    removeCatalog();
    if (language.isEmpty()) {
        statusBar()->showMessage(tr("No catalog installed"));
        return true;
    }

    const QString locale = catalogFor(language);
    // Held in a local until it has loaded, so the translator member never points to one that
    // failed to load.
    auto *newTranslator = new QTranslator(this);
    if (locale.isEmpty() || !newTranslator->load(catalogPath(locale))) {
        delete newTranslator;
        statusBar()->showMessage(tr("No catalog for %1").arg(language));
        return false;
    }
    translator = newTranslator;
    catalogLocale = locale;
    QCoreApplication::installTranslator(translator);
    // A catalog without messages changes no text on screen; say so rather
    // than leave the user looking for a change.
    statusBar()->showMessage(
            translator->isEmpty()
                    ? tr("Installed the catalog for %1: it holds no translations yet").arg(locale)
                    : tr("Installed the catalog for %1").arg(locale));

    const QSignalBlocker blocker(catalogGroup);
    // Ticks by the catalog found: if de_AT was answered by the catalog de, the entry de is ticked.
    for (QAction *action : catalogGroup->actions())
        action->setChecked(action->data().toString() == locale);
    return true;
}

// Does nothing without a catalog, so the destructor and setCatalog call it unconditionally.
// Setting the pointer to null keeps a later call from deleting the same translator twice.
void EditorWindow::removeCatalog()
{
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
    catalogLocale.clear();
}

bool EditorWindow::dump(QTextStream &out) const
{
    // Recolours at once, so that formats and states are complete when the loop reads them, even if
    // a pass was still pending.
    if (highlighter)
        highlighter->rehighlight();
    // Writes one line per block: its number, its state (-1 if none was set) and its format runs.
    // The first write error ends the loop and makes the result false.
    for (QTextBlock block = edit->document()->begin();
         block.isValid() && out.status() == QTextStream::Ok; block = block.next()) {
        out << block.blockNumber() << ' ' << block.userState() << ' '
            << HostFormatRuns::runsOf(block) << '\n';
    }
    return out.status() == QTextStream::Ok;
}
