#include "SampleTemplatePlugin.h"

#include "SampleTemplateData.h"

#include <QLineEdit>
#include <QPixmap>

SampleTemplatePlugin::SampleTemplatePlugin() = default;

SampleTemplatePlugin::~SampleTemplatePlugin() = default;

QString SampleTemplatePlugin::name() const
{
    return QStringLiteral(SAMPLE_TEMPLATE_NAME);
}

int SampleTemplatePlugin::type() const
{
    return SAMPLE_TEMPLATE_TYPE;
}

QPixmap SampleTemplatePlugin::icon() const
{
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::darkGreen);
    return pixmap;
}

// A line edit of the template's state: what it is given becomes the state,
// as the real editors of a template change it.
QWidget* SampleTemplatePlugin::widget(ICustomTemplateData* data)
{
#ifdef SAMPLE_TEMPLATE_NO_EDITOR
    // A build of the kind that offers no editor at all.
    Q_UNUSED(data)
    return nullptr;
#endif
    if (!_editor) {
        _editor = new QLineEdit;
        _editor->setObjectName(QStringLiteral("sample_template_editor"));
    }
    auto* editor = static_cast<QLineEdit*>(_editor);
    QObject::disconnect(editor, &QLineEdit::textEdited, nullptr, nullptr);
    auto* sample = static_cast<SampleTemplateData*>(data);
    editor->setEnabled(sample != nullptr);
    editor->setText(sample ? sample->objectData() : QString());
    if (sample) {
        QObject::connect(editor, &QLineEdit::textEdited, editor, [sample](const QString& text) {
            sample->edit(QString(text).replace(QLatin1String("\\n"), QLatin1String("\n")));
        });
    }
    return _editor;
}

Qt::DockWidgetArea SampleTemplatePlugin::dockArea() const
{
    return Qt::RightDockWidgetArea;
}

void SampleTemplatePlugin::init(vEnvironment*) {}

ICustomTemplateData* SampleTemplatePlugin::createData()
{
    _made.push_back(std::make_unique<SampleTemplateData>());
    return _made.back().get();
}
