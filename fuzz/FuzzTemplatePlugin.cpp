/*
 * Provides a template kind whose whole state is a text, turned into polylines on request. The host
 * obtains a state object from `createData`, may replace its text through `setObjectData`, and gets
 * paths from `createPaths`, which parses the text anew on each call, so no derived data can go
 * stale. The plug-in owns the state objects, and they live until it is destroyed.
 */
#include "FuzzTemplatePlugin.h"

#include "FuzzSupport.h"

#include "plugins/ICustomTemplateData.h"

#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

class FuzzTemplateData final : public ICustomTemplateData
{
public:
    QString objectData() const override { return _state; }
    void setObjectData(const QString& data) override { _state = data; }

    // Unit coordinates are scaled into `rect`: in a 100 by 50 rectangle at the origin, the default
    // text gives one line from (0, 25) to (100, 25).
    QList<QPainterPath> createPaths(const QRectF& rect) override
    {
        QList<QPainterPath> paths;
        const QStringList lines = _state.split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList words = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QPainterPath path;
            // Words are taken in pairs; an odd last word is dropped, and one that is no number
            // reads as 0.
            for (int w = 0; w + 1 < words.size(); w += 2) {
                const QPointF p(rect.x() + words.at(w).toDouble() * rect.width(),
                                rect.y() + words.at(w + 1).toDouble() * rect.height());
                if (w == 0)
                    path.moveTo(p);
                else
                    path.lineTo(p);
            }
            // A blank line still adds an empty path, keeping one path per line after the first.
            paths.append(path);
        }
        return paths;
    }

    QObject* notifierObject() const override { return nullptr; }
    bool isChanged() const override { return false; }
    void applyChanges() override {}
    void reserved() override {}
    int templateMode() const override { return _state.startsWith(QLatin1String("lines")) ? 1 : 2; }
    void setOwner(const TGraphicsBase&) override {}
    TGraphicsBase sourceTemplate() const override { return TGraphicsBase(); }

private:
    QString _state = QStringLiteral("lines\n0 0.5 1 0.5");
};

FuzzTemplatePlugin::FuzzTemplatePlugin() = default;

// Defined here, where `FuzzTemplateData` is complete, as `unique_ptr` needs to delete it.
FuzzTemplatePlugin::~FuzzTemplatePlugin() = default;

QString FuzzTemplatePlugin::name() const
{
    return QStringLiteral("FuzzLines");
}

int FuzzTemplatePlugin::type() const
{
    return int(fuzzsupport::PluginTemplateType);
}

QPixmap FuzzTemplatePlugin::icon() const
{
    return QPixmap();
}

QWidget* FuzzTemplatePlugin::widget(ICustomTemplateData*)
{
    return nullptr;
}

Qt::DockWidgetArea FuzzTemplatePlugin::dockArea() const
{
    return Qt::RightDockWidgetArea;
}

void FuzzTemplatePlugin::init(vEnvironment*) {}

ICustomTemplateData* FuzzTemplatePlugin::createData()
{
    // Growing the vector moves only the owning pointers, so addresses handed out earlier stay
    // valid.
    _made.push_back(std::make_unique<FuzzTemplateData>());
    return _made.back().get();
}
