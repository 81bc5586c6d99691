// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Checks the message catalogs embedded in the built library: they must be
// present once the library is loaded, hold exactly the compiled language and
// plural rules, be usable by QTranslator, and go away with the library.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QResource>
#include <QTranslator>
#include <QtEndian>
#include <QtTest>

#include <optional>

namespace {

const QString catalogDir = QStringLiteral(":/msg/translations");

// The 16 bytes every .qm file starts with.
const QByteArray qmMagic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");

enum QmTag : quint8 { LanguageTag = 0xa7, NumerusRulesTag = 0x88 };

struct Catalog
{
    const char *name; // file name suffix, "base" for the untranslated catalog
    int size;
    const char *language;
    const char *pluralRules; // hex
};

// Plural rules shared by several languages.
constexpr char one[] = "01 01";
constexpr char oneOrZero[] = "03 01";
constexpr char czech[] = "01 01 FF 04 02 04";
constexpr char slavic[] = "11 01 FD 29 0B FF 14 02 04 FD 2C 0A 13";

const Catalog catalogs[] = {
        {"base", 16, "", ""},
        {"af_ZA", 33, "af_ZA", one},
        {"ar_SA", 46, "ar_SA", "01 00 FF 01 01 FF 01 02 FF 24 03 0A FF 2A 0B"},
        {"be_BY", 44, "be_BY", slavic},
        {"ca_ES", 33, "ca_ES", one},
        {"cs_CZ", 37, "cs_CZ", czech},
        {"da_DK", 33, "da_DK", one},
        {"de_DE", 33, "de_DE", one},
        {"el_GR", 33, "el_GR", one},
        {"en_US", 33, "en_US", one},
        {"es_ES", 33, "es_ES", one},
        {"fa_IR", 26, "fa_IR", ""},
        {"fi_FI", 33, "fi_FI", one},
        {"fr_FR", 33, "fr_FR", oneOrZero},
        {"he_IL", 33, "he_IL", one},
        {"hu_HU", 26, "hu_HU", ""},
        {"it_IT", 33, "it_IT", one},
        {"ja_JP", 26, "ja_JP", ""},
        {"kaa", 16, "", ""},
        {"ko_KR", 26, "ko_KR", ""},
        {"nl_NL", 33, "nl_NL", one},
        {"no_NO", 33, "nb_NO", one},
        {"pl_PL", 41, "pl_PL", "01 01 FF 14 02 04 FD 2C 0A 13"},
        {"pt_BR", 33, "pt_BR", oneOrZero},
        {"pt_PT", 33, "pt_PT", one},
        {"ro_RO", 40, "ro_RO", "01 01 FF 01 00 FE 24 01 13"},
        {"ru_RU", 44, "ru_RU", slavic},
        {"sk_SK", 37, "sk_SK", czech},
        {"sr_SP", 44, "sr_RS", slavic},
        {"sv_SE", 33, "sv_SE", one},
        {"tr_TR", 26, "tr_TR", ""},
        {"uk_UA", 44, "uk_UA", slavic},
        {"vi_VN", 26, "vi_VN", ""},
        {"zh_CN", 26, "zh_CN", ""},
        {"zh_TW", 26, "zh_TW", ""},
};

QString fileName(const Catalog &catalog)
{
    if (qstrcmp(catalog.name, "base") == 0)
        return QStringLiteral("PythonSyntaxHighlighter.qm");
    return QStringLiteral("PythonSyntaxHighlighter_%1.qm").arg(QLatin1String(catalog.name));
}

struct QmBlock
{
    quint8 tag;
    QByteArray data;
};

// Splits a .qm file into its blocks: a tag byte, a big-endian 32-bit length
// and that many bytes. Returns false if the magic is wrong or a block runs
// past the end of the file.
bool parseQm(const QByteArray &qm, QList<QmBlock> *blocks)
{
    if (!qm.startsWith(qmMagic))
        return false;
    qsizetype pos = qmMagic.size();
    while (pos < qm.size()) {
        if (qm.size() - pos < 5)
            return false;
        const quint8 tag = quint8(qm.at(pos));
        const quint32 length = qFromBigEndian<quint32>(qm.constData() + pos + 1);
        pos += 5;
        if (length > quint64(qm.size() - pos))
            return false;
        blocks->append({tag, qm.mid(pos, length)});
        pos += length;
    }
    return true;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void catalogContents_data();
    void catalogContents();
    void catalogDirectory();
    void translatorLoads_data();
    void translatorLoads();
    void catalogForLocale_data();
    void catalogForLocale();
    void unloadRemovesCatalogs();

private:
    QLibrary library;
};

void TestTranslations::initTestCase()
{
    // Whatever is found under the catalog directory from here on can only
    // come from the library.
    QVERIFY(!QFile::exists(catalogDir));

    library.setFileName(QStringLiteral(PYSH_PLUGIN_FILE));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
}

void TestTranslations::catalogContents_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("pluralRules"); // hex, empty for none

    for (const Catalog &catalog : catalogs) {
        QTest::newRow(catalog.name)
                << fileName(catalog) << catalog.size << QString::fromLatin1(catalog.language)
                << QByteArray(catalog.pluralRules);
    }
}

void TestTranslations::catalogContents()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    QFETCH(QString, language);
    QFETCH(QByteArray, pluralRules);

    const QString path = catalogDir + u'/' + file;
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    // Stored as is, so QTranslator can use the bytes in place.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    // Only resource format version 2 and later record modification times.
    QVERIFY(resource.lastModified().isValid());

    QFile qm(path);
    QVERIFY2(qm.open(QIODevice::ReadOnly), qPrintable(qm.errorString()));
    const QByteArray bytes = qm.readAll();
    QCOMPARE(bytes.size(), size);

    QList<QmBlock> blocks;
    QVERIFY2(parseQm(bytes, &blocks), "not a well-formed .qm file");

    std::optional<QByteArray> languageBlock;
    std::optional<QByteArray> pluralBlock;
    for (const QmBlock &block : std::as_const(blocks)) {
        switch (block.tag) {
        case LanguageTag:
            QVERIFY2(!languageBlock, "duplicate language block");
            languageBlock = block.data;
            break;
        case NumerusRulesTag:
            QVERIFY2(!pluralBlock, "duplicate plural rules block");
            pluralBlock = block.data;
            break;
        default:
            QFAIL(qPrintable(QStringLiteral("unexpected block with tag 0x%1")
                                     .arg(block.tag, 2, 16, QLatin1Char('0'))));
        }
    }

    QCOMPARE(languageBlock.has_value(), !language.isEmpty());
    if (languageBlock)
        QCOMPARE(*languageBlock, language.toLatin1());
    QCOMPARE(pluralBlock.has_value(), !pluralRules.isEmpty());
    if (pluralBlock)
        QCOMPARE(pluralBlock->toHex(' ').toUpper(), pluralRules);
}

void TestTranslations::catalogDirectory()
{
    QStringList expected;
    for (const Catalog &catalog : catalogs)
        expected << fileName(catalog);
    expected.sort();

    // Nothing but the catalogs: no stray directories from the build tree.
    QCOMPARE(QDir(QStringLiteral(":/msg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("translations")});
    QCOMPARE(QDir(catalogDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(catalogDir).entryList(QDir::Files, QDir::Name), expected);
}

void TestTranslations::translatorLoads_data()
{
    catalogContents_data();
}

void TestTranslations::translatorLoads()
{
    QFETCH(QString, file);
    QFETCH(QString, language);

    // The translator reads the catalog in place from the library's memory, so
    // it must not outlive this function (the library is unloaded later).
    QTranslator translator;
    QVERIFY(translator.load(catalogDir + u'/' + file));
    QCOMPARE(translator.language(), language);
    QVERIFY(translator.isEmpty());

    // Qt answers false for a catalog without messages but installs it all the
    // same; removeTranslator() below proves it was in the list.
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("PythonSyntaxHighlighter", "Keyword"),
             QStringLiteral("Keyword"));
    QCOMPARE(QCoreApplication::translate("PythonSyntaxHighlighter", "%n match(es)", nullptr, 3),
             QStringLiteral("3 match(es)"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

// What a host finds with QTranslator::load(QLocale, ...), as the host guide
// tells host developers: the file names of two catalogs are not their
// locales' names, and only an explicit ".qm" suffix falls back to the base
// catalog.
void TestTranslations::catalogForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("suffix"); // empty for the default
    QTest::addColumn<QString>("file"); // empty when none is found

    QTest::newRow("de_DE") << "de_DE"
                           << ""
                           << "PythonSyntaxHighlighter_de_DE.qm";
    QTest::newRow("language only") << "de"
                                   << ""
                                   << "PythonSyntaxHighlighter_de_DE.qm";
    QTest::newRow("language, other territory") << "pt"
                                               << ""
                                               << "PythonSyntaxHighlighter_pt_BR.qm";
    QTest::newRow("territory without a catalog") << "de_AT"
                                                 << ""
                                                 << "";
    QTest::newRow("no_NO is nb_NO") << "no_NO"
                                    << ""
                                    << "";
    QTest::newRow("sr_SP is sr_RS") << "sr_SP"
                                    << ""
                                    << "";
    QTest::newRow("kaa is unknown") << "kaa"
                                    << ""
                                    << "";
    QTest::newRow("base catalog with .qm") << "de_AT"
                                           << ".qm"
                                           << "PythonSyntaxHighlighter.qm";
}

void TestTranslations::catalogForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, suffix);
    QFETCH(QString, file);

    QTranslator translator;
    const QString name = QStringLiteral("PythonSyntaxHighlighter");
    const bool found = suffix.isEmpty()
            ? translator.load(QLocale(locale), name, QStringLiteral("_"), catalogDir)
            : translator.load(QLocale(locale), name, QStringLiteral("_"), catalogDir, suffix);
    QCOMPARE(found ? QFileInfo(translator.filePath()).fileName() : QString(), file);
}

void TestTranslations::unloadRemovesCatalogs()
{
    QVERIFY2(library.unload(), qPrintable(library.errorString()));

    for (const Catalog &catalog : catalogs)
        QVERIFY2(!QFile::exists(catalogDir + u'/' + fileName(catalog)), catalog.name);
    QCOMPARE(QDir(catalogDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFile::exists(catalogDir));
}

QTEST_GUILESS_MAIN(TestTranslations)

#include "tst_translations.moc"
