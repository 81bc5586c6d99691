// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "formatreadback.h"
#include "hosttheme.h"
#include "pythonhighlighter.h"
#include "pythonsyntaxhighlighterplugin.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace Pysh;

namespace {
class CodeEditor : public QPlainTextEdit
{
};

// What each code unit of the block looks like, as the host theme kind whose
// format it carries: F(oreground), K(eyword), S(tring), N(umber), C(omment),
// or '.' for no format.
QString kindsOf(const QTextBlock &block)
{
    static const std::pair<HostTheme::Kind, QChar> kinds[] = {
            {HostTheme::Foreground, u'F'}, {HostTheme::Keyword, u'K'}, {HostTheme::String, u'S'},
            {HostTheme::Number, u'N'},     {HostTheme::Comment, u'C'},
    };
    QString result(block.length() - 1, u'.');
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        QChar kind = u'?';
        for (const auto &[k, letter] : kinds) {
            if (range.format == HostTheme::format(k))
                kind = letter;
        }
        for (int i = range.start; i < range.start + range.length; ++i)
            result[i] = kind;
    }
    return result;
}

// A highlighter of the host's own: it underlines every block whole.
class HostHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    static bool coloured(const QTextBlock &block)
    {
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        return ranges.size() == 1 && ranges.constFirst().format.fontUnderline();
    }

    // The blocks whose layout shows its colouring.
    int colouredBlocks() const
    {
        int count = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            count += coloured(block);
        return count;
    }

protected:
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        setFormat(0, qMax(int(text.size()), 1), underlined);
    }
};
} // namespace

class tst_PythonSyntaxHighlighterPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createSyntaxHighlighter_data();
    void createSyntaxHighlighter();
    void highlighterPerCall();
    void highlighterKeepsItsDocument();
    void highlightersOutliveThePlugin();
    void pluginDeletedWhileColouring_data();
    void pluginDeletedWhileColouring();

    void refreshFormats();
    void refreshFormatsThrowing_data();
    void refreshFormatsThrowing();
    void formatsReachHighlightersThroughTheMap();

    void fixedTexts();
    void metaObject();
    void metaCast_data();
    void metaCast();
    void interfaceCasts();

private:
    std::unique_ptr<PythonSyntaxHighlighterPlugin> plugin;
};

void tst_PythonSyntaxHighlighterPlugin::init()
{
    HostTheme::setVariant(HostTheme::Light);
    HostTheme::resetRequestCounts();
    HostTheme::setFailingKind(std::nullopt);
    plugin = std::make_unique<PythonSyntaxHighlighterPlugin>();
}

void tst_PythonSyntaxHighlighterPlugin::createSyntaxHighlighter_data()
{
    QTest::addColumn<std::function<QWidget *()>>("makeWidget");
    QTest::addColumn<bool>("supported");

    QTest::newRow("null") << std::function<QWidget *()>([] { return nullptr; }) << false;
    QTest::newRow("plain widget") << std::function<QWidget *()>([] { return new QWidget; })
                                  << false;
    QTest::newRow("label") << std::function<QWidget *()>([] { return new QLabel; }) << false;
    QTest::newRow("plain text edit")
            << std::function<QWidget *()>([] { return new QPlainTextEdit; }) << true;
    QTest::newRow("plain text edit subclass")
            << std::function<QWidget *()>([] { return new CodeEditor; }) << true;
    QTest::newRow("text edit") << std::function<QWidget *()>([] { return new QTextEdit; }) << true;
    QTest::newRow("text edit subclass")
            << std::function<QWidget *()>([] { return new QTextBrowser; }) << true;
}

void tst_PythonSyntaxHighlighterPlugin::createSyntaxHighlighter()
{
    QFETCH(std::function<QWidget *()>, makeWidget);
    QFETCH(bool, supported);

    const std::unique_ptr<QWidget> widget(makeWidget());
    QSyntaxHighlighter *highlighter = plugin->createSyntaxHighlighter(widget.get());
    if (!supported) {
        QVERIFY(!highlighter);
        if (widget)
            QVERIFY(widget->findChildren<QSyntaxHighlighter *>().isEmpty());
        return;
    }

    QVERIFY(highlighter);
    QVERIFY(dynamic_cast<PythonHighlighter *>(highlighter));
    // The highlighter reports itself as a plain QSyntaxHighlighter.
    QCOMPARE(highlighter->metaObject(), &QSyntaxHighlighter::staticMetaObject);
    const auto plainTextEdit = qobject_cast<QPlainTextEdit *>(widget.get());
    QTextDocument *document = plainTextEdit ? plainTextEdit->document()
                                            : qobject_cast<QTextEdit *>(widget.get())->document();
    QCOMPARE(highlighter->document(), document);
    QCOMPARE(highlighter->parent(), document);

    QPointer<QSyntaxHighlighter> guard(highlighter);
    delete document;
    QVERIFY(!guard);
}

void tst_PythonSyntaxHighlighterPlugin::highlighterPerCall()
{
    QPlainTextEdit editor;
    QSyntaxHighlighter *first = plugin->createSyntaxHighlighter(&editor);
    QSyntaxHighlighter *second = plugin->createSyntaxHighlighter(&editor);
    QVERIFY(first && second);
    QVERIFY(first != second);
    QCOMPARE(first->document(), editor.document());
    QCOMPARE(second->document(), editor.document());
}

void tst_PythonSyntaxHighlighterPlugin::highlighterKeepsItsDocument()
{
    // The editor deletes a document of its own when given another one; these
    // two belong to the test.
    QTextDocument original;
    QTextDocument replacement;
    for (QTextDocument *document : {&original, &replacement})
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    QPlainTextEdit editor;
    editor.setDocument(&original);
    QSyntaxHighlighter *highlighter = plugin->createSyntaxHighlighter(&editor);

    editor.setDocument(&replacement);
    QCOMPARE(highlighter->document(), &original);
    QVERIFY(replacement.findChildren<QSyntaxHighlighter *>().isEmpty());
}

void tst_PythonSyntaxHighlighterPlugin::highlightersOutliveThePlugin()
{
    HostTheme::setVariant(HostTheme::Dark);
    plugin->refreshFormats();
    QPlainTextEdit plain;
    QTextEdit rich;
    QPlainTextEdit shared;
    plain.setPlainText(QStringLiteral("if x:"));
    rich.setPlainText(QStringLiteral("if x:"));
    shared.setPlainText(QStringLiteral("if x:\n").repeated(34) + QStringLiteral("if x:"));
    // Two on one document, and one beside a highlighter of the host's own,
    // which colours last and so decides what the layout shows.
    const QPointer<QSyntaxHighlighter> highlighters[]
            = {plugin->createSyntaxHighlighter(&plain), plugin->createSyntaxHighlighter(&plain),
               plugin->createSyntaxHighlighter(&rich), plugin->createSyntaxHighlighter(&shared)};
    HostHighlighter hostHighlighter(shared.document());
    {
        // Gone with its document before the plugin.
        QPlainTextEdit early;
        QVERIFY(plugin->createSyntaxHighlighter(&early));
    }
    for (const QPointer<QSyntaxHighlighter> &highlighter : highlighters) {
        QVERIFY(highlighter);
        highlighter->rehighlight();
    }
    hostHighlighter.rehighlight();
    QCOMPARE(kindsOf(plain.document()->firstBlock()), QStringLiteral("KKFFF"));
    QCOMPARE(kindsOf(rich.document()->firstBlock()), QStringLiteral("KKFFF"));
    QCOMPARE(hostHighlighter.colouredBlocks(), 35);

    // The plugin object goes first. Nothing of the documents changes, so no
    // listener has anything to miss.
    QList<std::shared_ptr<QSignalSpy>> changes;
    for (QTextDocument *document : {plain.document(), rich.document(), shared.document()})
        changes.append(std::make_shared<QSignalSpy>(document, &QTextDocument::contentsChange));
    plugin.reset();
    for (const std::shared_ptr<QSignalSpy> &spy : std::as_const(changes))
        QCOMPARE(spy->count(), 0);
    for (const QPointer<QSyntaxHighlighter> &highlighter : highlighters)
        QVERIFY(highlighter);
    QCOMPARE(kindsOf(plain.document()->firstBlock()), QStringLiteral("KKFFF"));
    QCOMPARE(hostHighlighter.colouredBlocks(), 35);

    // Edits are coloured with the last formats, and the host's highlighter
    // hears of them too.
    for (QTextDocument *document : {plain.document(), rich.document()}) {
        QTextCursor(document).insertText(QStringLiteral("while "));
        QCOMPARE(kindsOf(document->firstBlock()), QStringLiteral("KKKKKFKKFFF"));
    }
    highlighters[0]->rehighlight();
    QCOMPARE(kindsOf(plain.document()->firstBlock()), QStringLiteral("KKKKKFKKFFF"));
    QTextCursor(shared.document()).insertText(QStringLiteral("y = 1\n"));
    QVERIFY(HostHighlighter::coloured(shared.document()->firstBlock()));
    HostTheme::setVariant(HostTheme::Light);
}

// A host that deletes the plugin object from a handler of the layout's
// update(), which the plain text layout emits after each block that changed,
// also inside the highlighter's own colouring loop.
void tst_PythonSyntaxHighlighterPlugin::pluginDeletedWhileColouring_data()
{
    QTest::addColumn<bool>("rehighlight");
    // The update() that the deletion comes from: the layout sends one per
    // block in rehighlight(), one for the whole of an edit.
    QTest::addColumn<int>("update");

    QTest::newRow("during rehighlight()") << true << 3;
    QTest::newRow("during an edit") << false << 1;
}

void tst_PythonSyntaxHighlighterPlugin::pluginDeletedWhileColouring()
{
    QFETCH(bool, rehighlight);
    QFETCH(int, update);

    plugin->refreshFormats();
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("if x:\n").repeated(20));
    const QPointer<QSyntaxHighlighter> highlighter = plugin->createSyntaxHighlighter(&editor);
    highlighter->rehighlight();

    int updates = 0;
    connect(editor.document()->documentLayout(), &QAbstractTextDocumentLayout::update, this, [&] {
        if (++updates == update)
            plugin.reset();
    });
    if (rehighlight) {
        HostTheme::setVariant(HostTheme::Dark);
        plugin->refreshFormats();
        highlighter->rehighlight();
    } else {
        // Opening a string at the top re-colours every block below.
        QTextCursor(editor.document()).insertText(QStringLiteral("'''"));
    }
    QVERIFY(!plugin);
    QVERIFY(highlighter);

    // Every block was coloured to the end, with the formats of the refresh.
    const QString expected = rehighlight ? QStringLiteral("KKFFF") : QStringLiteral("SSSSS");
    for (QTextBlock block = editor.document()->begin(); block.next().isValid();
         block = block.next())
        QCOMPARE(kindsOf(block).right(5), expected);
    HostTheme::setVariant(HostTheme::Light);
}

// Every entry asks the configuration anew; names after def/class and self look
// like keywords, operators and braces like plain text.
void tst_PythonSyntaxHighlighterPlugin::refreshFormats()
{
    QPlainTextEdit editor(QStringLiteral("class A(self): return 'x' + 1 # c"));
    QSyntaxHighlighter *highlighter = plugin->createSyntaxHighlighter(&editor);
    const QString expected = QStringLiteral("KKKKKFKFKKKKFFFKKKKKKFSSSFFFNFCCC");

    for (const HostTheme::Variant variant : {HostTheme::Light, HostTheme::Dark}) {
        HostTheme::setVariant(variant);
        HostTheme::resetRequestCounts();
        plugin->refreshFormats();
        QCOMPARE(HostTheme::requestCount(HostTheme::Foreground), 3);
        QCOMPARE(HostTheme::requestCount(HostTheme::Keyword), 3);
        QCOMPARE(HostTheme::requestCount(HostTheme::String), 1);
        QCOMPARE(HostTheme::requestCount(HostTheme::Number), 1);
        QCOMPARE(HostTheme::requestCount(HostTheme::Comment), 1);

        // Each refresh replaces every entry with what the theme holds now.
        highlighter->rehighlight();
        QCOMPARE(kindsOf(editor.document()->firstBlock()), expected);
    }
}

// A getter of the host's that throws, after others have answered, leaves
// every format as the last refresh left it.
void tst_PythonSyntaxHighlighterPlugin::refreshFormatsThrowing_data()
{
    QTest::addColumn<int>("failing");

    QTest::newRow("keyword getter") << int(HostTheme::Keyword);
    QTest::newRow("string getter") << int(HostTheme::String);
    QTest::newRow("comment getter, the last one") << int(HostTheme::Comment);
}

void tst_PythonSyntaxHighlighterPlugin::refreshFormatsThrowing()
{
    QFETCH(int, failing);

    QPlainTextEdit editor(QStringLiteral("class A(self): return 'x' + 1 # c"));
    QSyntaxHighlighter *highlighter = plugin->createSyntaxHighlighter(&editor);
    plugin->refreshFormats();

    HostTheme::setVariant(HostTheme::Dark);
    HostTheme::setFailingKind(HostTheme::Kind(failing));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, plugin->refreshFormats());
    HostTheme::setFailingKind(std::nullopt);

    // Read back against the light theme, a format of the dark one shows as '?'.
    highlighter->rehighlight();
    HostTheme::setVariant(HostTheme::Light);
    QCOMPARE(kindsOf(editor.document()->firstBlock()),
             QStringLiteral("KKKKKFKFKKKKFFFKKKKKKFSSSFFFNFCCC"));
}

void tst_PythonSyntaxHighlighterPlugin::formatsReachHighlightersThroughTheMap()
{
    QPlainTextEdit editor(QStringLiteral("if x:"));
    QSyntaxHighlighter *highlighter = plugin->createSyntaxHighlighter(&editor);
    const QTextBlock block = editor.document()->firstBlock();

    // Until the first refresh the map is empty: every span gets an empty format.
    QCOMPARE(kindsOf(block), QStringLiteral("....."));

    // A refresh alone colours nothing; the next colouring of a block uses it.
    plugin->refreshFormats();
    QCOMPARE(kindsOf(block), QStringLiteral("....."));
    highlighter->rehighlightBlock(block);
    QCOMPARE(kindsOf(block), QStringLiteral("KKFFF"));

    // A change in the configuration shows only after the next refresh.
    const QTextCharFormat keyword = HostTheme::format(HostTheme::Keyword);
    QTextCharFormat changed = keyword;
    changed.setFontUnderline(true);
    HostTheme::setFormat(HostTheme::Keyword, changed);
    highlighter->rehighlightBlock(block);
    QCOMPARE(block.layout()->formats().first().format, keyword);
    plugin->refreshFormats();
    highlighter->rehighlightBlock(block);
    QCOMPARE(block.layout()->formats().first().format, changed);
    HostTheme::setFormat(HostTheme::Keyword, keyword);
}

void tst_PythonSyntaxHighlighterPlugin::fixedTexts()
{
    QCOMPARE(plugin->getLanguageName(), QStringLiteral("Python"));

    const QString sample = plugin->previewSampleCode();
    QCOMPARE(sample,
             QStringLiteral("class MyClass:\n"
                            "    \"\"\"A simple example class\"\"\"\n"
                            "    i = 12345\n"
                            "\n"
                            "    def f(self):\n"
                            "        return 'hello world'"));
    QCOMPARE(sample.size(), 108);

    // Both texts refer to static data: no allocation, the same characters on
    // every call.
    QCOMPARE(sample.capacity(), 0);
    QCOMPARE(plugin->getLanguageName().capacity(), 0);
    QCOMPARE(plugin->previewSampleCode().constData(), sample.constData());
    const PythonSyntaxHighlighterPlugin other;
    QCOMPARE(other.previewSampleCode().constData(), sample.constData());
}

void tst_PythonSyntaxHighlighterPlugin::metaObject()
{
    const QMetaObject &mo = PythonSyntaxHighlighterPlugin::staticMetaObject;
    QCOMPARE(mo.className(), "PythonSyntaxHighlighterPlugin");
    QCOMPARE(mo.superClass(), &GenericPlugin::staticMetaObject);
    QCOMPARE(plugin->metaObject(), &mo);
    // Nothing of its own besides the class name.
    QCOMPARE(mo.methodCount(), mo.methodOffset());
    QCOMPARE(mo.propertyCount(), mo.propertyOffset());
    QCOMPARE(mo.enumeratorCount(), mo.enumeratorOffset());
    QCOMPARE(mo.classInfoCount(), mo.classInfoOffset());
    QCOMPARE(mo.constructorCount(), 0);
    QVERIFY(!plugin->parent());
}

void tst_PythonSyntaxHighlighterPlugin::metaCast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("part");

    QTest::newRow("class name") << QByteArray("PythonSyntaxHighlighterPlugin") << "object";
    QTest::newRow("highlighter interface")
            << QByteArray("SyntaxHighlighterPlugin") << "SyntaxHighlighterPlugin";
    QTest::newRow("plugin interface identifier") << QByteArray(Plugin_iid) << "Plugin";
    QTest::newRow("plugin class name, via GenericPlugin") << QByteArray("Plugin") << "Plugin";
    QTest::newRow("base class") << QByteArray("GenericPlugin") << "GenericPlugin";
    QTest::newRow("QObject") << QByteArray("QObject") << "object";
    QTest::newRow("unknown") << QByteArray("PythonHighlighter") << "null";
    QTest::newRow("empty") << QByteArray("") << "null";
    QTest::newRow("case differs") << QByteArray("pythonsyntaxhighlighterplugin") << "null";
}

void tst_PythonSyntaxHighlighterPlugin::metaCast()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, part);

    PythonSyntaxHighlighterPlugin *const object = plugin.get();
    const QHash<QString, void *> parts = {
            {QStringLiteral("object"), object},
            {QStringLiteral("SyntaxHighlighterPlugin"),
             static_cast<SyntaxHighlighterPlugin *>(object)},
            {QStringLiteral("Plugin"), static_cast<Plugin *>(object)},
            {QStringLiteral("GenericPlugin"), static_cast<GenericPlugin *>(object)},
            {QStringLiteral("null"), nullptr},
    };
    QCOMPARE(object->qt_metacast(name.constData()), parts.value(part));
}

void tst_PythonSyntaxHighlighterPlugin::interfaceCasts()
{
    QObject *object = plugin.get();
    QCOMPARE(plugin->qt_metacast(nullptr), nullptr);
    QCOMPARE(qobject_cast<Plugin *>(object), static_cast<Plugin *>(plugin.get()));
    QCOMPARE(qobject_cast<SyntaxHighlighterPlugin *>(object),
             static_cast<SyntaxHighlighterPlugin *>(plugin.get()));
    QCOMPARE(qobject_cast<GenericPlugin *>(object), static_cast<GenericPlugin *>(plugin.get()));
    QObject other;
    QCOMPARE(qobject_cast<SyntaxHighlighterPlugin *>(&other), nullptr);
}

QTEST_MAIN(tst_PythonSyntaxHighlighterPlugin)
#include "tst_pythonsyntaxhighlighterplugin.moc"
