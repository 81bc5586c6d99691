#ifndef PYTHONHIGHLIGHTER_H
#define PYTHONHIGHLIGHTER_H

#include "pythonsyntaxhighlighterplugin.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>
#include <vector>

class RulePlan;

// Colours a document as Python source, one block at a time, with the formats of
// a format map owned by someone else (the plugin object). A fixed table of
// single-line rules runs first, in order, each later rule painting over the
// earlier ones; two passes for triple-quoted strings run last and carry an
// open string into the next block through the block state.
class PythonHighlighter : public QSyntaxHighlighter
{
public:
    using State = PythonSyntaxHighlighterPlugin::State;
    using FormatMap = QMap<State, QTextCharFormat>;

    struct HighlightingRule
    {
        QRegularExpression pattern;
        State state;
        // Capture group to colour; in the two delimiter rules, the block state
        // that means "inside a string of this kind".
        int nth = 0;
    };

    // The format map must outlive the highlighter; it is read at every use.
    PythonHighlighter(QTextDocument *document, const FormatMap *formats);
    ~PythonHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

    void initialize();
    void highlightPythonBlock(const QString &text);
    bool matchMultiLine(const QString &text, const HighlightingRule &rule);

    static const QList<QString> keywords;
    static const QList<QString> operators;
    static const QList<QString> braces;

    const FormatMap *formats;
    QList<HighlightingRule> rules;
    HighlightingRule triSingleQuote;
    HighlightingRule triDoubleQuote;

private:
    void setFormats(qsizetype length);

    // How the rules run, derived from them at construction.
    std::shared_ptr<const RulePlan> plan;
    // The delimiters of the two triple-quote passes as plain text, when they
    // are plain text.
    QString singleDelimiter;
    QString doubleDelimiter;
    // The State each rank stands for: the rules, then the two passes.
    std::vector<State> stateOfRank;
    // The rank of every code unit of the block being coloured.
    std::vector<quint8> ranks;
};

#endif // PYTHONHIGHLIGHTER_H
