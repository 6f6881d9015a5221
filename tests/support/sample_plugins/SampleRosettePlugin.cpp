/*
 * Turns the text of one line edit into a flat grid form of two rows and a variable number of
 * columns. The line edit is the only store of the settings: setParameters writes the text there
 * and generate reads it back, so stored settings must go through setParameters first. What
 * generate finds in its settings argument is ignored and overwritten with the count it used.
 */
#include "SampleRosettePlugin.h"

#include "plugins/PluginNotifier.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QLineEdit>

SampleRosettePlugin::SampleRosettePlugin() : _notifier(new PluginNotifier(this)) {}

SampleRosettePlugin::~SampleRosettePlugin() = default;

void SampleRosettePlugin::init(vEnvironment*) {}

QString SampleRosettePlugin::caption() const
{
    return QStringLiteral("Sample rosette");
}

int SampleRosettePlugin::type() const
{
    return int(0x80000002u);
}

QLineEdit* SampleRosettePlugin::editor()
{
    // Made on first use, so setParameters and generate also work before the panel has been asked
    // for.
    if (!_editor) {
        _editor = new QLineEdit;
        _editor->setObjectName(QStringLiteral("sample_rosette_editor"));
    }
    return _editor;
}

void SampleRosettePlugin::generate(FormGeneratorData& form, QString& settings)
{
    const QString text = editor()->text();
    int petals = 4;
    // Text without the prefix keeps 4 petals; "petals=200" gives 64, and "petals=abc" parses as 0
    // and is raised to 1.
    if (text.startsWith(QLatin1String("petals=")))
        petals = qBound(1, text.mid(7).toInt(), 64);
    settings = QStringLiteral("petals=%1").arg(petals);

    const int rows = 2;
    form.closed = false;
    // These are last indexes, not counts: 4 petals give 5 column curves, at x = -50, -25, 0, 25
    // and 50.
    form.lastRow = rows;
    form.lastColumn = petals;
    form.rows.clear();
    form.columns.clear();
    for (int r = 0; r <= rows; ++r) {
        FormCurve curve;
        for (int c = 0; c <= petals; ++c) {
            curve.nodes.append(vNode(-50.0 + 100.0 * c / petals, -50.0 + 100.0 * r / rows, vNode::Corner));
            curve.crossings.append(c);
        }
        form.rows.append(curve);
    }
    // The same formula as for the rows, so both curves through a crossing hold an identical point
    // there.
    for (int c = 0; c <= petals; ++c) {
        FormCurve curve;
        for (int r = 0; r <= rows; ++r) {
            curve.nodes.append(vNode(-50.0 + 100.0 * c / petals, -50.0 + 100.0 * r / rows, vNode::Corner));
            curve.crossings.append(r);
        }
        form.columns.append(curve);
    }
}

void SampleRosettePlugin::setParameters(const QString& settings)
{
    editor()->setText(settings);
}

QWidget* SampleRosettePlugin::widget()
{
    return editor();
}

Qt::DockWidgetArea SampleRosettePlugin::dockArea() const
{
    return Qt::LeftDockWidgetArea;
}

IPluginNotifier* SampleRosettePlugin::notifier()
{
    return _notifier;
}
