// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Loads the plugin as a host does, colours a Python file (or the plugin's
// preview sample) in an editor and prints the host format of every run:
//   3: Keyword 0+3, Foreground 3+1, ...
// Then it unloads the plugin in the order that lets the library leave.

#include "genericplugin.h"
#include "hosttheme.h"
#include "syntaxhighlighterplugin.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextStream>

using namespace Pysh;

namespace {
QString kindName(const QTextCharFormat &format)
{
    static const struct
    {
        HostTheme::Kind kind;
        const char *name;
    } kinds[] = {{HostTheme::Foreground, "Foreground"},
                 {HostTheme::Keyword, "Keyword"},
                 {HostTheme::String, "String"},
                 {HostTheme::Number, "Number"},
                 {HostTheme::Comment, "Comment"}};
    for (const auto &kind : kinds) {
        if (format == HostTheme::format(kind.kind))
            return QLatin1String(kind.name);
    }
    return QStringLiteral("Other");
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QPluginLoader loader(QStringLiteral(PLUGIN_FILE));
    // Without this, QPluginLoader never unloads the library.
    loader.setLoadHints(loader.loadHints() & ~QLibrary::PreventUnloadHint);
    const QJsonObject metaData = loader.metaData();
    QObject *instance = loader.instance();
    auto *highlighting = qobject_cast<SyntaxHighlighterPlugin *>(instance);
    auto *generic = qobject_cast<GenericPlugin *>(instance);
    if (!highlighting || !generic) {
        err << "examplehost: cannot use " << loader.fileName() << ": " << loader.errorString()
            << '\n';
        return 1;
    }
    generic->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                          metaData.value(QLatin1String("className")).toString());
    if (!generic->init()) {
        err << "examplehost: the plugin did not start\n";
        return 1;
    }

    QString text = highlighting->previewSampleCode();
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "examplehost: " << file.fileName() << ": " << file.errorString() << '\n';
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    }

    out << generic->getTitle() << ' ' << generic->getPrintableVersion() << ", "
        << highlighting->getLanguageName() << '\n';
    {
        QPlainTextEdit editor;
        editor.setPlainText(text);
        highlighting->refreshFormats();
        QSyntaxHighlighter *highlighter = highlighting->createSyntaxHighlighter(&editor);
        // It colours from the event loop; at once here.
        highlighter->rehighlight();
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            QStringList runs;
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                runs.append(QStringLiteral("%1 %2+%3")
                                    .arg(kindName(range.format))
                                    .arg(range.start)
                                    .arg(range.length));
            }
            out << block.blockNumber() + 1 << ": " << runs.join(QStringLiteral(", ")) << '\n';
        }
        // The editor and its highlighter go before the plugin.
    }
    generic->deinit();
    if (!loader.unload()) {
        err << "examplehost: " << loader.errorString() << '\n';
        return 1;
    }
    return 0;
}
