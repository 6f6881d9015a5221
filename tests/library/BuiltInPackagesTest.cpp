// The built-in packages are what the program's own writer makes of the
// packages chosen in BuiltInPackages.h. With QUILLION_WRITE_PRESETS=1 the
// test writes them anew into the source tree.

#include "BuiltInPackages.h"
#include "PresetTestSupport.h"

#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace presettest;

namespace {

// The source directory is a macro that must expand to a string literal, as it is joined with the
// path at compile time.
QString sourcePath(const char* file)
{
    return QStringLiteral(QUILLION_SOURCE_DIR "/src/resources/presets/") + QString::fromLatin1(file);
}

// The text with the rendered preview's pixel payload left out: the bytes of
// a rendering may differ between builds, its size and place may not.
QByteArray withoutPayloads(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(testsupport::renumberedIds(bytes));
    // The pattern stops at the first closing bracket, so each payload is emptied on its own and
    // the markup between two of them stays. For example <![CDATA[abc]]> becomes <![CDATA[]]>. A
    // payload with a bracket inside would not match.
    text.replace(QRegularExpression(QStringLiteral("<!\\[CDATA\\[[^\\]]*\\]\\]>")), QStringLiteral("<![CDATA[]]>"));
    // The name of the picture format goes too, since it belongs to the encoding and not to the
    // preset.
    text.replace(QRegularExpression(QStringLiteral("pict_format=\"[a-zA-Z]*\"")), QString());
    return text.toUtf8();
}

// Each package is built, written to a temporary folder and compared with the file in the source
// tree, so both sides have passed through the same writer.
TEST(BuiltInPackages, FilesAreWhatTheWriterMakes)
{
    // Any value other than the number 1 leaves the source tree alone, and text that is not a
    // number reads as 0.
    const bool regenerate = qEnvironmentVariableIntValue("QUILLION_WRITE_PRESETS") == 1;
    QTemporaryDir dir;
    for (int i = 0; i < builtin::packages().size(); ++i) {
        const builtin::PackageInfo& info = builtin::packages()[i];
        SCOPED_TRACE(info.file);
        const vPresetsPackage package = builtin::build(i);
        const QString written = dir.filePath(QString::fromLatin1(info.file));
        ASSERT_TRUE(writePackage(package, written));
        // The source file is rewritten before it is read below, so a regenerating run compares the
        // new file and still checks that two writes of one package agree.
        if (regenerate) {
            ASSERT_TRUE(writePackage(package, sourcePath(info.file)));
        }
        const QByteArray stored = readAll(sourcePath(info.file));
        // Stops with a hint when the file is missing or empty, before a comparison that would only
        // say it is out of date.
        ASSERT_FALSE(stored.isEmpty()) << "write the packages with QUILLION_WRITE_PRESETS=1";
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // package files.
        EXPECT_TRUE(withoutPayloads(stored) == withoutPayloads(readAll(written)))
            << info.file << " is out of date: write it anew with QUILLION_WRITE_PRESETS=1";
    }
}

// What the browser's tabs rely on, read from the compiled-in resources.
TEST(BuiltInPackages, ResourcesHoldTheCaptionsKindsAndPreviews)
{
    // The expected contents are written out here and not taken from BuiltInPackages.h, so a change
    // of caption or order there has to be confirmed here as well. Since the resources are compiled
    // in, files written anew are seen only after a rebuild.
    struct Expected {
        const char* path;
        const char* caption;
        QList<QPair<QString, QStringList>> presets;
    };
    const QStringList lineCaptions = {"Lines", "Light", "Lightest", "Basrelief", "Basrelief Dashed",
                                      "Basrelief Strong Dashed", "Dashed", "Medium Dashed", "Strong Dashed"};
    const QStringList waveCaptions = {"Lines", "Light", "Lightests", "Basrelief", "Basrelief Dashed",
                                      "Basrelief Strond Dashed", "Dashed", "Medium Dashed", "Strong Dashed"};
    QList<QPair<QString, QStringList>> lines;
    QList<QPair<QString, QStringList>> wavy;
    for (const QString& c : lineCaptions)
        lines.append({c, {"LinearStrokesTmpl"}});
    for (const QString& c : waveCaptions)
        wavy.append({c, {"SigmoidStrokesTmpl"}});
    // Presets and the templates inside them are listed in file order, and both orders are
    // compared.
    const QList<Expected> expected = {
        {":/presets/resources/presets/lines.prstx", "Lines", lines},
        {":/presets/resources/presets/wavy.prstx", "Wavy", wavy},
        {":/presets/resources/presets/first.prstx", "Random",
         {{"Wave", {"LinearStrokesTmpl"}},
          {"Sky1", {"SigmoidStrokesTmpl", "LinearStrokesTmpl"}},
          {"Wireframe", {"AutoWareFrameTemp"}},
          {"Skin", {"LinearStrokesTmpl", "LinearStrokesTmpl", "LinearStrokesTmpl", "LinearStrokesTmpl"}},
          {"Peano", {"LinearStrokesTmpl", "LinearStrokesTmpl", "PeanoStrokesTmpl", "PeanoStrokesTmpl"}}}},
        {":/presets/resources/presets/trace.prstx", "Trace", {{"Middle level", {"TracedAreaTmpl"}}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        // Kinds by element name, as the file names them.
        QDomDocument doc;
        // The XML is walked directly first, which checks the element names themselves; the
        // program's own reader could accept a file whose names had changed.
        ASSERT_TRUE(doc.setContent(readAll(QString::fromLatin1(e.path))));
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("Presets"));
        EXPECT_EQ(root.attribute(QStringLiteral("caption")), QString::fromLatin1(e.caption));
        QList<QPair<QString, QStringList>> found;
        const QDomElement objects = root.firstChildElement(QStringLiteral("Objects"));
        for (QDomElement p = objects.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
            QStringList kinds;
            // A missing element gives a null QDomElement and looking inside that gives null again,
            // so a preset without templates ends up with an empty list and fails the comparison
            // instead of crashing.
            const QDomElement list = p.firstChildElement(QStringLiteral("Templates")).firstChildElement(QStringLiteral("Objects"));
            for (QDomElement t = list.firstChildElement(); !t.isNull(); t = t.nextSiblingElement())
                kinds << t.tagName();
            found.append({p.attribute(QStringLiteral("caption")), kinds});
        }
        EXPECT_EQ(found, e.presets);

        bool ok = false;
        // The second pass goes through the program's reader, to show that what is named correctly
        // can also be loaded.
        const vPresetsPackage package = readPackage(QString::fromLatin1(e.path), &ok);
        ASSERT_TRUE(ok);
        // Fatal, because positions in the package are used below to index the expected list.
        ASSERT_EQ(package->children().size(), e.presets.size());
        for (const TGraphicsBase& p : package->children()) {
            const vPresetTemplate preset(p);
            ASSERT_FALSE(preset->preview().isNull()) << preset->caption().toStdString();
            const QImage icon = TPict(preset->preview())->image();
            EXPECT_TRUE(icon.hasAlphaChannel());
            // The limits apply to the shorter and the longer side: 160 by 160 passes both, while
            // 160 by 80 fails the first, since 80 is below 84.
            EXPECT_GE(std::min(icon.width(), icon.height()), 84);
            EXPECT_LE(std::max(icon.width(), icon.height()), 543);
            EXPECT_EQ(preset.templates().size(), e.presets[package->children().indexOf(p)].second.size());
        }
    }
}

} // namespace
