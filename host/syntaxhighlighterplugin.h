// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SYNTAXHIGHLIGHTERPLUGIN_H
#define SYNTAXHIGHLIGHTERPLUGIN_H

#include "plugin.h"

class QSyntaxHighlighter;
class QWidget;

// A plugin that colours the host's text editors for one language.
class SyntaxHighlighterPlugin : public virtual Plugin
{
public:
    virtual QString getLanguageName() const = 0;
    // A new highlighter for the given editor widget, or null when the widget is
    // no text editor. The highlighter belongs to the editor's document.
    virtual QSyntaxHighlighter *createSyntaxHighlighter(QWidget *editor) const = 0;
    // Reloads the formats from the host's configuration.
    virtual void refreshFormats() = 0;
    virtual QString previewSampleCode() const = 0;
};

// Its identifier is the class name, which a plugin's meta-object answers for
// its base class, and the "type" in the metadata of such plugins.
Q_DECLARE_INTERFACE(SyntaxHighlighterPlugin, "SyntaxHighlighterPlugin")

#endif // SYNTAXHIGHLIGHTERPLUGIN_H
