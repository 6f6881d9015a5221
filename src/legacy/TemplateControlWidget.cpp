#include "legacy/TemplateControlWidget.h"

#include "model/vEnvironment.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char EyePicture[] = ":/images/eye_led.png";

// Loading a picture by name asks the file for its time each time; a page
// makes one eye per editor, so the decoded eye is kept in the pixmap cache.
QPixmap eyePicture()
{
    const QString key = QStringLiteral("quillion:TemplateControlWidget:eye");
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture.load(QString::fromLatin1(EyePicture));
        if (!picture.isNull())
            QPixmapCache::insert(key, picture);
    }
    return picture;
}

// The eye with a count painted on it. A page shows one eye per editor, and
// selections split into sets of equal size often: the painted eye is kept in
// the pixmap cache under its count, so equal counts are painted once.
QPixmap countBadge(int count)
{
    const QString text = QString::number(count);
    const QString key = QStringLiteral("quillion:TemplateControlWidget:eye:") + text;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = eyePicture();
    if (picture.isNull())
        return picture;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QFont font(QStringLiteral("Tahoma"), 6);
        painter.setFont(font);
        const QFontMetrics metrics(font, &picture);
        const int h = metrics.height();
        const int w = metrics.horizontalAdvance(text);

        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(QColor::fromRgba(0x50ffffffu), Qt::SolidPattern));
        painter.setOpacity(0.8);
        painter.drawRoundedRect(QRectF(int(picture.width() * 0.5 - w), picture.height() - h, 2 * w, h), 2, 2,
                                Qt::AbsoluteSize);

        painter.setOpacity(1);
        painter.setPen(QColor(0xff, 0, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawText(QPoint(int((picture.width() - w) * 0.5), picture.height() - h + 6), text);
    }
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace

TemplateControlWidget::TemplateControlWidget(const QList<TGraphicsBase>& objects, QWidget* parent)
    : QFrame(parent), _objects(objects)
{
    _build_form();
    connect(vEnvironment::instance(), &vEnvironment::clearPreviewSelection, this,
            &TemplateControlWidget::_clear_preview_selection);
    _paint_count_badge();
}

TemplateControlWidget::~TemplateControlWidget() = default;

void TemplateControlWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TemplateControlWidget"));
    resize(339, 26);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumHeight(26);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setWindowTitle(tr("Form"));

    _horizontal = new QHBoxLayout(this);
    _horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    _horizontal->setSpacing(2);
    _horizontal->setContentsMargins(0, 0, 0, 0);

    _vertical = new QVBoxLayout();
    _vertical->setObjectName(QStringLiteral("verticalLayout"));
    _vertical->setSpacing(0);

    _preview = new QToolButton(this);
    _preview->setObjectName(QStringLiteral("previewButton"));
    // Its picture is the counted eye, set once the frame knows its templates.
    _preview->setCheckable(true);
    _preview->setToolButtonStyle(Qt::ToolButtonIconOnly);
    _preview->setText(tr("..."));
    _vertical->addWidget(_preview);
    _horizontal->addLayout(_vertical);

    // One button to connect: a page makes a frame per editor, and matching
    // slots by name walks every method of the frame against every child.
    connect(_preview, &QToolButton::clicked, this, &TemplateControlWidget::_preview_clicked);
}

void TemplateControlWidget::_paint_count_badge()
{
    const QPixmap picture = countBadge(_objects.size());
    if (!picture.isNull())
        _preview->setIcon(QIcon(picture));
}

void TemplateControlWidget::showSelected(bool selected)
{
    for (const TGraphicsBase& object : qAsConst(_objects))
        object.setSelected(selected);
}

void TemplateControlWidget::_preview_clicked(bool checked)
{
    showSelected(checked);
    emit vEnvironment::instance()->updateWorkspace();
}

void TemplateControlWidget::_clear_preview_selection()
{
    showSelected(false);
}
