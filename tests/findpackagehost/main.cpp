// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Checks the CMake package's description of the plugin against the plugin
// file itself: its place, and the interface and version in its metadata.

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTextStream>

int main()
{
    QTextStream err(stderr);
    const QFileInfo plugin(QStringLiteral(PLUGIN_FILE));
    if (plugin.absolutePath() != QDir(QStringLiteral(PLUGIN_DIR)).absolutePath()) {
        err << "the plugin " << plugin.filePath() << " is not in " << PLUGIN_DIR << '\n';
        return 1;
    }
    // Read off the file; nothing of the plugin runs.
    const QJsonObject metaData = QPluginLoader(plugin.filePath()).metaData();
    if (metaData.isEmpty()) {
        err << "no plugin metadata in " << plugin.filePath() << '\n';
        return 1;
    }
    const QString iid = metaData.value(QLatin1String("IID")).toString();
    if (iid != QLatin1String(INTERFACE_ID)) {
        err << "interface " << iid << ", the package says " << INTERFACE_ID << '\n';
        return 1;
    }
    const int version = metaData.value(QLatin1String("MetaData"))
                                .toObject()
                                .value(QLatin1String("version"))
                                .toInt();
    if (version != METADATA_VERSION) {
        err << "version " << version << ", the package says " << METADATA_VERSION << '\n';
        return 1;
    }
    return 0;
}
