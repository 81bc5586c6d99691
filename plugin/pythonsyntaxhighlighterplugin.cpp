// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonsyntaxhighlighterplugin.h"

#include "cfg.h"
#include "pythonhighlighter.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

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

    // The document becomes the highlighter's parent. The highlighter reads the
    // format map, so it goes when this object goes, even if a host deletes the
    // plugin first: its document keeps the text and loses the colours.
    auto *highlighter = new PythonHighlighter(document, &formats);
    connect(this, &QObject::destroyed, highlighter, [highlighter] {
        // Clearing the colours is a change of the document, which would make
        // another highlighter of this object on it colour with the map that
        // is gone.
        const QSignalBlocker blocker(highlighter->document());
        delete highlighter;
    });
    return highlighter;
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
    // braces like plain text. Every entry asks the configuration anew.
    formats[NORMAL] = Cfg::getSyntaxForegroundFormat();
    formats[DEF_CLASS_NAME] = Cfg::getSyntaxKeywordFormat();
    formats[KEYWORD] = Cfg::getSyntaxKeywordFormat();
    formats[SELF] = Cfg::getSyntaxKeywordFormat();
    formats[OPERATOR] = Cfg::getSyntaxForegroundFormat();
    formats[BRACE] = Cfg::getSyntaxForegroundFormat();
    formats[STRING] = Cfg::getSyntaxStringFormat();
    formats[NUMBER] = Cfg::getSyntaxNumberFormat();
    formats[COMMENT] = Cfg::getSyntaxCommentFormat();
}
