#include "highlighterpluginloader.h"

#include "genericplugin.h"

#include <QDir>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QTextStream>

HighlighterPluginLoader::HighlighterPluginLoader(QTextStream &diagnostics)
    : diagnostics(diagnostics)
{ }

HighlighterPluginLoader::~HighlighterPluginLoader()
{
    unloadAll();
}

int HighlighterPluginLoader::loadDirectory(const QString &directory)
{
    const QDir dir(directory);
    if (!dir.exists()) {
        reject(directory, QStringLiteral("no such directory"));
        return 0;
    }

    int count = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (QLibrary::isLibrary(entry.fileName()) && load(entry.absoluteFilePath()))
            ++count;
    }
    return count;
}

QString HighlighterPluginLoader::rejectionReason(const QJsonObject &metaData)
{
    if (metaData.isEmpty())
        return QStringLiteral("no plugin metadata");

    const QString iid = metaData.value(QLatin1String("IID")).toString();
    if (iid != QLatin1String(Plugin_iid))
        return QStringLiteral("IID is \"%1\", expected \"%2\"").arg(iid, QLatin1String(Plugin_iid));

    const QString type = metaData.value(QLatin1String("MetaData"))
                                 .toObject()
                                 .value(QLatin1String("type"))
                                 .toString();
    if (type != QLatin1String("SyntaxHighlighterPlugin"))
        return QStringLiteral("type is \"%1\", expected \"SyntaxHighlighterPlugin\"").arg(type);

    return QString();
}

bool HighlighterPluginLoader::load(const QString &path)
{
    auto *loader = new QPluginLoader(path);
    // By default QPluginLoader keeps a library loaded for good; the host
    // unloads its plugins when it is done with them.
    loader->setLoadHints(loader->loadHints() & ~QLibrary::PreventUnloadHint);

    // Reading the metadata maps the file but runs none of its code.
    const QJsonObject metaData = loader->metaData();
    QString reason = rejectionReason(metaData);
    if (metaData.isEmpty() && !loader->errorString().isEmpty())
        reason += QStringLiteral(" (%1)").arg(loader->errorString());
    if (!reason.isEmpty()) {
        reject(path, reason);
        delete loader;
        return false;
    }

    QObject *instance = loader->instance();
    if (!instance) {
        reject(path, QStringLiteral("cannot load: %1").arg(loader->errorString()));
        loader->unload();
        delete loader;
        return false;
    }

    auto *highlighter = qobject_cast<SyntaxHighlighterPlugin *>(instance);
    auto *info = qobject_cast<GenericPlugin *>(instance);
    if (!highlighter || !info) {
        reject(path,
               !highlighter ? QStringLiteral("the plugin object is no SyntaxHighlighterPlugin")
                            : QStringLiteral("the plugin object is no GenericPlugin"));
        loader->unload();
        delete loader;
        return false;
    }

    info->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                       metaData.value(QLatin1String("className")).toString());
    if (!info->init()) {
        reject(path, QStringLiteral("the plugin failed to initialise"));
        loader->unload();
        delete loader;
        return false;
    }
    highlighter->refreshFormats();

    loaded.append({loader, highlighter, info});
    return true;
}

void HighlighterPluginLoader::reject(const QString &path, const QString &reason)
{
    diagnostics << path << ": skipped: " << reason << Qt::endl;
}

void HighlighterPluginLoader::unloadAll()
{
    for (const LoadedPlugin &plugin : std::as_const(loaded)) {
        plugin.info->deinit();
        delete plugin.loader->instance();
        plugin.loader->unload();
        delete plugin.loader;
    }
    loaded.clear();
}
