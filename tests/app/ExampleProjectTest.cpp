// The bundled example is what the program's own writer makes of the example
// document, so scripts/run shows the program as it is.

#include "ExampleProject.h"

#include "project/vProjectHandler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// Object ids numbered by first appearance: two writes of one tree compare
// equal whatever ids the objects were given.
QString withIdsByAppearance(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QRegularExpression id(QStringLiteral("(object_id|href_id)=\"(\\d+)\""));
    QHash<QString, int> numbers;
    QString out;
    int last = 0;
    auto it = id.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!numbers.contains(m.captured(2)))
            numbers.insert(m.captured(2), numbers.size() + 1);
        out += text.mid(last, m.capturedStart(2) - last) + QString::number(numbers.value(m.captured(2)));
        last = m.capturedEnd(2);
    }
    return out + text.mid(last);
}

TEST(ExampleProject, TheBundledFileIsWhatTheWriterMakes)
{
    QFile bundled(QStringLiteral(QUILLION_SOURCE_DIR "/examples/example.strx"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    QByteArray written;
    ASSERT_TRUE(vProjectHandler::projectFileBytes(example::exampleDocument(), Qt::white, written));
    EXPECT_TRUE(withIdsByAppearance(bundled.readAll()) == withIdsByAppearance(written))
        << "examples/example.strx is out of date: write it anew with quillion_make_example";
}

} // namespace
