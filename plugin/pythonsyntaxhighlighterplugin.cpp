#include "pythonsyntaxhighlighterplugin.h"

#include "cfg.h"
#include "pythonhighlighter.h"

#include <QPlainTextEdit>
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

    // The document becomes the highlighter's parent.
    return new PythonHighlighter(document, &formats);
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
