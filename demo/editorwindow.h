// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef EDITORWINDOW_H
#define EDITORWINDOW_H

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QPlainTextEdit;
class QSyntaxHighlighter;
class QTextStream;
class QTranslator;
class SyntaxHighlighterPlugin;

namespace Pysh {

class NumberedEditor;

// An editor window of the host: a plain text editor coloured by a highlighter
// plugin, with line numbers, the theme and the plugin's message catalog to
// choose from, a zoom, and other files to open. It saves nothing.
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    // title names the text, e.g. its file name.
    EditorWindow(SyntaxHighlighterPlugin *plugin, const QString &title, const QString &text,
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    // The memory a shown file needs per byte, for the check against the
    // address space limit. Measured peak for one long line: 60 bytes per byte
    // of file (22 for ordinary code); the editor keeps a layout of its own.
    static constexpr qint64 memoryPerByte = 60;

    QPlainTextEdit *editor() const;

    // The file File > Reload reads, as the file system spells its name, and
    // the size limit for files opened from the window.
    void setSourceFile(const QByteArray &path, qint64 sizeLimit);
    QByteArray sourceFile() const { return file; }
    // Shows the file at path, read and decoded as the tools read files. A
    // file that cannot be shown leaves the text as it was, and then
    // errorString() says why; a file that needed mending is shown, and the
    // status bar says what was mended.
    bool openFile(const QByteArray &path);
    bool reload();
    QString errorString() const { return error; }

    bool isDarkTheme() const;
    void setDarkTheme(bool dark);

    // The locales of the catalogs the plugin ships, e.g. "de_DE".
    static QStringList catalogLocales();
    static QString catalogPath(const QString &locale);
    // The locale of the catalog for language: a catalog's own locale as it
    // is, else what QTranslator's lookup by locale finds ("de" finds
    // "de_DE"); empty if none.
    static QString catalogFor(const QString &language);
    // Installs the plugin's catalog for language, as catalogFor() finds it,
    // replacing the one installed before; an empty language only removes it.
    // False if there is no such catalog.
    bool setCatalog(const QString &language);
    QString catalog() const { return catalogLocale; }

    // Prints "<blockNumber> <blockState> <runs>" for every block, the runs in
    // the host's format classes. Stops at the first failed write, and then
    // returns false.
    bool dump(QTextStream &out) const;

private:
    void createMenus();
    void chooseFile();
    // A warning about the file in a box of the window's; the text names the
    // file, which also makes the box wide enough for its title.
    void showError(const QString &title, const QString &text);
    void showText(const QString &title, const QString &text);
    void applyPalette();
    void removeCatalog();

    SyntaxHighlighterPlugin *plugin;
    NumberedEditor *edit;
    QSyntaxHighlighter *highlighter;
    QAction *reloadAction = nullptr;
    QAction *darkAction = nullptr;
    QActionGroup *catalogGroup = nullptr;
    QTranslator *translator = nullptr;
    QLabel *pluginLabel = nullptr;
    QString catalogLocale;
    QByteArray file;
    qint64 sizeLimit = 0;
    QString error;
};

} // namespace Pysh

#endif // EDITORWINDOW_H
