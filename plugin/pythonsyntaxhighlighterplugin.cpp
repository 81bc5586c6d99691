// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonsyntaxhighlighterplugin.h"

#include "cfg.h"
#include "librarypin.h"
#include "pythonhighlighter.h"
#include "sharedformatshighlighter.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>

using namespace Pysh;

PythonSyntaxHighlighterPlugin::PythonSyntaxHighlighterPlugin()
    : formats(std::make_shared<QMap<State, QTextCharFormat>>())
{ }

PythonSyntaxHighlighterPlugin::~PythonSyntaxHighlighterPlugin()
{
    // Highlighters that outlive this object, at whatever point of their
    // colouring or of their own destruction, go on with the formats they
    // share and run code of this library until their storage is freed, which
    // may be after the host has unloaded it. A highlighter in another thread
    // than this one may still be running the last few instructions of its
    // deletion, after it stopped counting, while this thread goes on to
    // unload: an object destroyed outside its highlighters' thread pins
    // whether they are gone or not, and so does a highlighter deleted
    // outside the thread it was made in.
    if (SharedFormatsHighlighter::anyAlive()
        || (highlighterThread && highlighterThread != QThread::currentThread()))
        LibraryPin::holdForGood();
}

QString PythonSyntaxHighlighterPlugin::getLanguageName() const
{
    return QStringLiteral("Python");
}

QSyntaxHighlighter *PythonSyntaxHighlighterPlugin::createSyntaxHighlighter(QWidget *editor) const
{
    if (!editor)
        return nullptr;

    QTextDocument *document = nullptr;
    if (const auto plainTextEdit = qobject_cast<QPlainTextEdit *>(editor))
        document = plainTextEdit->document();
    else if (const auto textEdit = qobject_cast<QTextEdit *>(editor))
        document = textEdit->document();
    else
        return nullptr;

    // Editors, and so highlighters, live in the GUI thread alone.
    highlighterThread = QThread::currentThread();

    // The document becomes the highlighter's parent; the editor is watched
    // for its paints.
    return new SharedFormatsHighlighter(document, formats, editor);
}

QString PythonSyntaxHighlighterPlugin::previewSampleCode() const
{
    // Literal data: every copy handed out shares the static text.
    static const QString sample = QStringLiteral("class MyClass:\n"
                                                 "    \"\"\"A simple example class\"\"\"\n"
                                                 "    i = 12345\n"
                                                 "\n"
                                                 "    def f(self):\n"
                                                 "        return 'hello world'");
    return sample;
}

void PythonSyntaxHighlighterPlugin::refreshFormats()
{
    // Names after def/class and the word self look like keywords; operators and
    // braces like plain text. Every entry asks the configuration anew, all of
    // them before the map changes, which then takes the new formats in one
    // step: a getter that throws leaves the map as it was.
    QMap<State, QTextCharFormat> map;
    map[NORMAL] = Cfg::getSyntaxForegroundFormat();
    map[DEF_CLASS_NAME] = Cfg::getSyntaxKeywordFormat();
    map[KEYWORD] = Cfg::getSyntaxKeywordFormat();
    map[SELF] = Cfg::getSyntaxKeywordFormat();
    map[OPERATOR] = Cfg::getSyntaxForegroundFormat();
    map[BRACE] = Cfg::getSyntaxForegroundFormat();
    map[STRING] = Cfg::getSyntaxStringFormat();
    map[NUMBER] = Cfg::getSyntaxNumberFormat();
    map[COMMENT] = Cfg::getSyntaxCommentFormat();
    formats->swap(map);
}
