// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef HIGHLIGHTERPLUGINLOADER_H
#define HIGHLIGHTERPLUGINLOADER_H

#include "syntaxhighlighterplugin.h"

#include <QList>
#include <QString>

class GenericPlugin;
class QJsonObject;
class QPluginLoader;
class QTextStream;

namespace Pysh {

// Finds the syntax highlighter plugins of a directory and loads them as the
// host does: the metadata is checked before anything is loaded, and a plugin
// that fails a step is reported and left out.
class HighlighterPluginLoader
{
public:
    struct LoadedPlugin
    {
        QPluginLoader *loader = nullptr;
        SyntaxHighlighterPlugin *highlighter = nullptr;
        GenericPlugin *info = nullptr;
        // Where it was found.
        QString path;
    };

    // Rejected plugins are reported to diagnostics, one line each.
    explicit HighlighterPluginLoader(QTextStream &diagnostics);
    ~HighlighterPluginLoader();

    // Loads every usable plugin in directory; returns how many were loaded,
    // or -1 if the directory cannot be read (which is reported).
    int loadDirectory(const QString &directory);
    QList<LoadedPlugin> plugins() const { return loaded; }

    // Deinitialises and deletes the plugin objects, then unloads the libraries.
    // Everything the plugins created (highlighters, translators using their
    // resources) must be gone by then.
    void unloadAll();

    // Why the metadata of a plugin rules it out; empty when it is acceptable.
    static QString rejectionReason(const QJsonObject &metaData);
    // Why a file cannot be a library: it cannot be read, it is no ELF file, a
    // header, segment or section of it ends past the end of the file, or its
    // dynamic segment is damaged. Empty when it is whole.
    static QString fileRejectionReason(const QString &path);

private:
    bool load(const QString &path);
    void reject(const QString &path, const QString &reason);

    QTextStream &diagnostics;
    QList<LoadedPlugin> loaded;
    // Loaders of further paths to a library already loaded (hard links): the
    // dynamic linker handed them the same library and instance, so they are
    // unloaded only after the plugin they duplicate.
    QList<QPluginLoader *> duplicates;
};

} // namespace Pysh

#endif // HIGHLIGHTERPLUGINLOADER_H
