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

// An editor window of the host: a plain text editor coloured by a highlighter
// plugin, with the theme and the plugin's message catalog to choose from.
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    // title names the text, e.g. its file name.
    EditorWindow(SyntaxHighlighterPlugin *plugin, const QString &title, const QString &text,
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    QPlainTextEdit *editor() const { return edit; }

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
    void applyPalette();
    void removeCatalog();

    SyntaxHighlighterPlugin *plugin;
    QPlainTextEdit *edit;
    QSyntaxHighlighter *highlighter;
    QAction *darkAction = nullptr;
    QActionGroup *catalogGroup = nullptr;
    QTranslator *translator = nullptr;
    QLabel *pluginLabel = nullptr;
    QString catalogLocale;
};

} // namespace Pysh

#endif // EDITORWINDOW_H
