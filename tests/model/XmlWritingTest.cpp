/*
 * Checks that graphics trees and DOM documents written as XML are well formed, read back as they
 * were and give the same bytes in each run. The first test judges a written file twice, by the
 * external xmllint and by reading it into a second tree, with carried() giving the text to expect.
 * Others feed the writer names it must refuse, a hand-built DOM with awkward nodes, and one tree
 * written by processes with different hash seeds. WarningLog catches what the writer reports, so
 * it has to exist before the write it watches.
 */
#include "model/XmlWriting.h"

#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/XmlParsing.h"
#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using testsupport::WarningLog;

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The independent judge of well-formed XML 1.0.
bool xmllintAccepts(const QString& path, QString* message)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty()) {
        *message = QStringLiteral("xmllint is missing (scripts/install-deps installs it)");
        return false;
    }
    QProcess lint;
    lint.start(tool, {QStringLiteral("--noout"), path});
    if (!lint.waitForFinished(60000)) {
        *message = QStringLiteral("xmllint did not finish");
        return false;
    }
    *message = QString::fromLocal8Bit(lint.readAllStandardError());
    // The exit code means something only after a normal exit, so a crashed xmllint counts as a
    // refusal.
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// What a text must read back as: every UTF-16 unit XML 1.0 cannot carry
// (controls other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// a surrogate that is not half of a pair) becomes U+FFFD.
QString carried(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A high half followed by a low one is copied as two units, and the extra step of i passes
        // over the second. U+1F58B, for example, is D83D DD8B; without the step DD8B would be
        // judged alone and replaced. The size check comes first, so a high half at the very end
        // falls through to the replacement.
        if (high && i + 1 < text.size() && text.at(i + 1).unicode() >= 0xDC00 && text.at(i + 1).unicode() <= 0xDFFF) {
            out += text.mid(i, 2);
            ++i;
        } else if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF || high || low) {
            out += QChar(0xFFFD);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

TEST(XmlWriting, TextXmlCannotCarryIsReplacedAndTheFileReadsBack)
{
    const QString texts[] = {
        QStringLiteral("bell") + QChar(7) + QStringLiteral("and nul") + QChar(0) + QStringLiteral("end"),
        QString(QChar(0x1F)) + QChar(0x0B) + QChar(0x0C),
        QStringLiteral("non") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("chars"),
        QStringLiteral("lone high ") + QChar(0xD800) + QStringLiteral(" and low ") + QChar(0xDC00),
        QString(QChar(0xDBFF)),                                   // a high half at the very end
        QString(QChar(0xDC00)) + QChar(0xD800),                   // halves in the wrong order
        QStringLiteral("pair \U0001F58B kept, tab\tline\ncr\r kept"),
        QStringLiteral("quotes \" ' <&> ]]> --"),
    };
    QTemporaryDir dir;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        TGraphicsGroup group;
        // The same text travels by three ways: the caption, a property value, and the caption of a
        // child. They are not read back alike, since the caption keeps a carriage return and the
        // property value does not.
        group->setCaption(text);
        group->setPropertyVariant(5, text);
        TGraphicsGroup child;
        child->setCaption(text);
        group->addChild(child);

        // True for the first six texts and false for the last two, so the log check below also
        // shows that the writer gives no replacement warning when it changes nothing.
        const bool needsReplacing = carried(text) != text;
        const QString path = dir.filePath(QStringLiteral("text.xml"));
        WarningLog log;
        ASSERT_TRUE(group.writeDataToFile(path, QStringLiteral("Root")));
        EXPECT_EQ(log.contains(QStringLiteral("U+FFFD")), needsReplacing) << log.all().toStdString();

        QString message;
        EXPECT_TRUE(xmllintAccepts(path, &message)) << message.toStdString();

        TGraphicsGroup back;
        ASSERT_TRUE(back->readDataFromFile(path));
        EXPECT_EQ(back->caption(), carried(text));
        // Inside CDATA no reference can keep a carriage return: parsers turn
        // line ends into line feeds there.
        QString value = carried(text);
        // The pairs go first. If lone carriage returns were replaced first, one CR LF would become
        // two line feeds instead of one.
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        EXPECT_EQ(back->getPropertyVariant(5, QVariant()).toString(), value);
        ASSERT_EQ(back->getChildsCount(), 1);
        EXPECT_EQ(back->childAt(0)->caption(), carried(text));
        back->clearAll();
        group->clearAll();
    }
}

TEST(XmlWriting, NamesNoParserReadsFailTheWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.xml"));
    TGraphicsGroup group;
    group->setCaption(QStringLiteral("first"));
    ASSERT_TRUE(group.writeDataToFile(path, QStringLiteral("Root")));
    const QByteArray before = readAll(path);

    // The empty name, the space and the < cannot stand in any XML name, and a digit or a hyphen
    // cannot begin one. XML 1.0 itself allows the colon of p:q, but this writer refuses it too.
    for (const char* tag : {"", "two words", "1st", "a<b", "p:q", "-x"}) {
        WarningLog log;
        EXPECT_FALSE(group.writeDataToFile(path, QString::fromUtf8(tag))) << tag;
        // A refused write must leave the earlier file as it was, so the name has to be judged
        // before the target is replaced.
        EXPECT_EQ(readAll(path), before) << tag;
    }
    for (const char* tag : {"Root", "_a.b-c", "Ünïcode", "x1"}) {
        EXPECT_TRUE(isXmlName(QString::fromUtf8(tag))) << tag;
    }

    // An attribute name is judged the same way.
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    root.setAttribute(QStringLiteral("fine"), QStringLiteral("1"));
    doc.appendChild(root);
    QByteArray out;
    EXPECT_TRUE(writeXmlDocument(doc, out));
    // QDomElement is a handle to a shared node, so this also changes the root already appended to
    // doc.
    root.setAttribute(QStringLiteral("not fine"), QStringLiteral("1"));
    QString error;
    WarningLog log;
    EXPECT_FALSE(writeXmlDocument(doc, out, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not fine"))) << error.toStdString();
    // out still held the bytes of the successful write above, so an empty array shows that the
    // failing call cleared it and left no half-written text.
    EXPECT_TRUE(out.isEmpty());
}

TEST(XmlWriting, EveryKindOfNodeComesBackAsItWas)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    // Set before a, so that the check of the first attribute below cannot pass just because the
    // writer kept the order of insertion.
    root.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    root.setAttribute(QStringLiteral("a"), QStringLiteral("tab\tline\ncr\r \"q\" <&>"));
    QDomElement mixed = doc.createElement(QStringLiteral("mixed"));
    root.appendChild(mixed);
    mixed.appendChild(doc.createTextNode(QStringLiteral("  lead <&> ")));
    mixed.appendChild(doc.createElement(QStringLiteral("inner")));
    // A parser turns a bare carriage return into a line feed, so this one survives only if the
    // writer puts it out as a character reference.
    mixed.appendChild(doc.createTextNode(QStringLiteral("trail\r")));
    QDomElement data = doc.createElement(QStringLiteral("data"));
    root.appendChild(data);
    // The sequence ]]> ends a CDATA section, so this text cannot be written as a single one. It
    // holds the sequence three times, twice in a row, and text() on the element read back must
    // join the pieces without loss.
    data.appendChild(doc.createCDATASection(QStringLiteral("a]]>b]]>]]>c")));
    // XML allows neither a double hyphen inside a comment nor a hyphen at its end. The test asks
    // only that the result still parses; it does not compare the comment's text.
    root.appendChild(doc.createComment(QStringLiteral("a -- b -")));
    root.appendChild(doc.createElement(QStringLiteral("empty")));

    QByteArray out;
    ASSERT_TRUE(writeXmlDocument(doc, out));
    EXPECT_FALSE(out.startsWith("<?xml"));
    // Attributes in the order of their names.
    EXPECT_TRUE(out.startsWith("<Root a=")) << out.constData();

    QDomDocument back;
    QString message;
    ASSERT_TRUE(parseXmlDocument(out, back, 100, &message)) << message.toStdString() << out.constData();
    const QDomElement r = back.documentElement();
    EXPECT_EQ(r.attribute(QStringLiteral("a")), root.attribute(QStringLiteral("a")));
    EXPECT_EQ(r.attribute(QStringLiteral("b")), QStringLiteral("2"));
    const QDomElement m = r.firstChildElement(QStringLiteral("mixed"));
    // Exactly three children: the spaces at the edges of the text are kept, and no indentation was
    // added as further text nodes.
    ASSERT_EQ(m.childNodes().count(), 3);
    EXPECT_EQ(m.firstChild().nodeValue(), QStringLiteral("  lead <&> "));
    EXPECT_EQ(m.firstChild().nextSibling().nodeName(), QStringLiteral("inner"));
    EXPECT_EQ(m.lastChild().nodeValue(), QStringLiteral("trail\r"));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("data")).text(), QStringLiteral("a]]>b]]>]]>c"));
    EXPECT_FALSE(r.firstChildElement(QStringLiteral("empty")).isNull());
    EXPECT_FALSE(r.firstChildElement(QStringLiteral("empty")).hasChildNodes());
}

// A tree with many attributes in each element, so that their order would
// show any dependence on the process's hash seed.
TGraphicsGroup deterministicTree()
{
    TGraphicsGroup root;
    root->setCaption(QStringLiteral("root"));
    // The values vary with i, so the sections are not copies of each other. Section 3, for
    // example, has no transparent mask, is a fusion of templates, is visible, is turned by 30
    // degrees and moved by (3, -3), and holds "value 3" as property 13.
    for (int i = 0; i < 8; ++i) {
        TLrSection section;
        section->setCaption(QStringLiteral("section %1").arg(i));
        section->setIsMaskTransparent(i % 2 == 0);
        section->setIsFusionOfTemplates(i % 3 == 0);
        section->setLocked(true);
        section->setExpanded(true);
        section->setEditable(false);
        section->setVisible(i % 2 == 1);
        section->setTransform(QTransform().rotate(10 * i).translate(i, -i));
        // The higher property number is set first, so a writer that kept the order of insertion
        // would differ from one that sorts by number.
        section->setPropertyVariant(10 + i, QStringLiteral("value %1").arg(i));
        section->setPropertyVariant(1, i);
        TLayer layer;
        layer->setCaption(QStringLiteral("layer %1").arg(i));
        layer->setLocked(i % 2 == 0);
        section->addChild(layer);
        root->addChild(section);
    }
    return root;
}

const char* const ChildOutput = "QUILLION_XML_WRITER_OUT";

// Run as a child of itself with a given hash seed, the test writes the tree
// and stops; run as the parent, it starts two children with different seeds
// and compares what they wrote.
TEST(XmlWriting, SameTreeGivesTheSameBytesInEveryRun)
{
    // An unset variable reads as an empty string, which makes this process the parent.
    const QString childOut = qEnvironmentVariable(ChildOutput);
    if (!childOut.isEmpty()) {
        TGraphicsGroup tree = deterministicTree();
        ASSERT_TRUE(tree.writeDataToFile(childOut, QStringLiteral("Root")));
        tree->clearAll();
        return;
    }

    QTemporaryDir dir;
    QVector<QByteArray> outputs;
    // Three seeds are run, and the first output is compared with each of the other two.
    for (const char* seed : {"1", "2", "12345"}) {
        const QString path = dir.filePath(QStringLiteral("seed%1.xml").arg(QString::fromLatin1(seed)));
        // Qt fixes its hash seed once for a process, so each seed needs a process of its own.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildOutput), path);
        env.insert(QStringLiteral("QT_HASH_SEED"), QString::fromLatin1(seed));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // Both output channels are merged so that the message of a failed child, shown below,
        // holds all it printed.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=XmlWriting.SameTreeGivesTheSameBytesInEveryRun")});
        ASSERT_TRUE(child.waitForFinished(120000)) << seed;
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
        outputs.append(readAll(path));
        // Without this check, children that wrote nothing would give equal empty arrays and the
        // comparison would pass.
        ASSERT_FALSE(outputs.last().isEmpty()) << seed;
    }
    EXPECT_EQ(outputs.at(0), outputs.at(1));
    EXPECT_EQ(outputs.at(0), outputs.at(2));

    // And the same bytes again within this run.
    TGraphicsGroup tree = deterministicTree();
    const QString here = dir.filePath(QStringLiteral("here.xml"));
    ASSERT_TRUE(tree.writeDataToFile(here, QStringLiteral("Root")));
    // The same tree object is written a second time, so this also shows that a write does not
    // alter what the next one puts out.
    ASSERT_TRUE(tree.writeDataToFile(here + QStringLiteral("2"), QStringLiteral("Root")));
    EXPECT_EQ(readAll(here), readAll(here + QStringLiteral("2")));
    tree->clearAll();
}

} // namespace
