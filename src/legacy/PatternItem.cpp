/*
 * Builds a square tile for one pattern and turns mouse and button input into signals or clipboard
 * data. The constructor lays a preview label in a frame, puts a small button bar over it and
 * filters the label's events, so that a press and release without movement emits patternSelected.
 * The tile does not mark itself selected: highlight and bar change only when onSelectionChanged is
 * called, so whoever handles the signal must pass the uid back. Removal also ends in a signal,
 * while copying is done here through clipboardBytes.
 */
#include "legacy/PatternItem.h"

#include "model/ExportParams.h"
#include "model/TGraphicsGroup.h"
#include "project/vExportEPS.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const int Inset = 4;

} // namespace

PatternItem::PatternItem(const PatternRec& pattern, bool buttonsEnabled, int size, QWidget* parent)
    : QWidget(parent), _pattern(pattern), _size(qMax(1, size))
{
    setObjectName(QStringLiteral("PatternItem"));
    setWindowTitle(tr("Form"));
    resize(202, 150);

    _frame = new QFrame(this);
    _frame->setObjectName(QStringLiteral("frame"));
    _frame->setFrameShape(QFrame::NoFrame);
    _frame->setFrameShadow(QFrame::Plain);
    _frame->setLineWidth(0);
    auto* frameLayout = new QVBoxLayout(_frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    _label = new QLabel(_frame);
    _label->setObjectName(QStringLiteral("label"));
    _label->setPixmap(QPixmap(QStringLiteral(":/images/resources/fill.png")));
    _label->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(_label);

    _buttons_frame = new QFrame(this);
    _buttons_frame->setObjectName(QStringLiteral("buttonsFrame"));
    _buttons_frame->setGeometry(QRect(4, 4, 28, 16));
    _buttons_frame->setStyleSheet(QStringLiteral("QFrame{\n\tbackground-color: rgba(28, 28, 28, 0.8); \n\tborder: 1px "
                                                 "solid black; \n\tborder-radius: 2px;\n}"));
    _buttons_frame->setFrameShape(QFrame::NoFrame);
    _buttons_frame->setFrameShadow(QFrame::Raised);
    auto* buttons = new QHBoxLayout(_buttons_frame);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(2);
    buttons->setContentsMargins(0, 0, 0, 0);

    _close_button = new QPushButton(_buttons_frame);
    _close_button->setObjectName(QStringLiteral("closeButton"));
    _close_button->setFixedSize(12, 12);
    _close_button->setFlat(true);
    _close_button->setIcon(QIcon(QStringLiteral(":/images/resources/close_bookmark@2x.png")));
    _close_button->setIconSize(QSize(10, 10));
    _close_button->setToolTip(tr("Remove"));
    _close_button->setStyleSheet(QStringLiteral("QPushButton\n{\n\tbackground=color: \"red\";\n}"));
    QPalette grey = _close_button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        grey.setColor(group, QPalette::Button, QColor(128, 128, 128));
        grey.setColor(group, QPalette::ButtonText, QColor(64, 64, 64));
    }
    _close_button->setPalette(grey);
    buttons->addWidget(_close_button);

    _copy_button = new QPushButton(_buttons_frame);
    _copy_button->setObjectName(QStringLiteral("copyButton"));
    _copy_button->setFixedSize(12, 12);
    _copy_button->setFlat(true);
    _copy_button->setIcon(QIcon(QStringLiteral(":/images/resources/copy_script.png")));
    _copy_button->setIconSize(QSize(10, 10));
    _copy_button->setToolTip(tr("Copy"));
    buttons->addWidget(_copy_button);

    // Ties on_closeButton_clicked and on_copyButton_clicked to the buttons by object name, so the
    // names must be set before this call, and renaming a button or its slot breaks the link.
    QMetaObject::connectSlotsByName(this);

    updateLabel(_size);
    setFixedSize(_size, _size);
    _inset_frame();
    // Enabling is settled here once, while visibility follows the selection: with buttonsEnabled
    // false a selected tile still shows its buttons, but they take no clicks.
    _close_button->setEnabled(buttonsEnabled);
    _copy_button->setEnabled(buttonsEnabled);
    showButtons(false);
    _label->installEventFilter(this);
}

PatternItem::~PatternItem() = default;

// Leaves a margin of Inset pixels on each side: a tile of 100 gets a frame at (4, 4) that is 92 by
// 92.
void PatternItem::_inset_frame()
{
    _frame->setGeometry(Inset, Inset, _size - 2 * Inset, _size - 2 * Inset);
}

void PatternItem::showButtons(bool show)
{
    _buttons_frame->setVisible(show);
    _close_button->setVisible(show);
    _copy_button->setVisible(show);
}

// Scales by height and keeps the proportions, so a 1000 by 500 preview at height 100 becomes 200
// by 100. Without a preview, or with a height of 0 or less, the label keeps the picture it has.
void PatternItem::updateLabel(int height)
{
    const QImage preview = _pattern.getPreview();
    if (preview.isNull() || height <= 0)
        return;
    _label->setPixmap(QPixmap::fromImage(preview.scaledToHeight(height, Qt::SmoothTransformation)));
}

// Meant to reach the unselected tiles too: the one whose uid matches grows its frame from the
// inset to the full tile and draws a border, and a tile that does not match goes back to the plain
// look.
void PatternItem::onSelectionChanged(QUuid uid)
{
    if (uid == _pattern.uid) {
        _frame->setStyleSheet(QStringLiteral("QFrame {  border: 2px solid #A4CDFC;  border-radius: 3px;}"));
        _frame->setGeometry(0, 0, _size, _size);
        showButtons(true);
    } else {
        _frame->setStyleSheet(QString());
        _inset_frame();
        showButtons(false);
    }
}

// A press arms a click, a move disarms it and a release emits only while armed, so a drag selects
// nothing. The mouse button is not looked at, so a right click counts too. The second release of a
// double click emits nothing, because its press arrives as another event type.
bool PatternItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _label)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _pressed = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (_pressed) {
            // Cleared before the signal goes out, so that a slot running inside emit finds no
            // click pending.
            _pressed = false;
            emit patternSelected(_pattern.uid);
        }
        return true;
    case QEvent::MouseMove:
        _pressed = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void PatternItem::on_closeButton_clicked()
{
    QMessageBox question(QMessageBox::Question, tr("Remove pattern"), tr("Remove pattern ?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // With No as the default, pressing Enter at once keeps the pattern.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::Yes)
        emit patternRemove(_pattern.uid);
}

// Mirrors a clone of the drawing vertically and has the EPS writer turn it into text. Each way of
// failing gives an empty array, which on_copyButton_clicked takes as nothing to copy.
QByteArray PatternItem::clipboardBytes(const TGraphicsBase& object)
{
    if (object.isNull())
        return QByteArray();
    const QRectF bounds = object->boundingRect();
    if (!bounds.isValid())
        return QByteArray();
    // Qt applies the later scale first, so y becomes height - y: with a height of 50, y = 10 lands
    // on 40. Bounds that do not start at 0 end up elsewhere, hence the writer is given the clone's
    // own rectangle.
    QTransform flip;
    flip.translate(0, bounds.height());
    flip.scale(1, -1);
    // Anything but a group is copied as a group of itself.
    const TGraphicsGroup group = object->objectType() == PatternRec::GroupType
        ? TGraphicsGroup(object)
        : TGraphicsGroup(QList<TGraphicsBase>{object});
    const TGraphicsGroup clone = group->cloneMapped(flip);
    if (clone.isNull() || clone->children().isEmpty())
        return QByteArray();
    ExportParams params(ExportAI, true, 300, QRectF(0, 0, 100, 100), QImage::Format_ARGB32, Qt::white);
    params.reduceDetails = 1;
    vExportEPS writer(clone->children(), clone->boundingRect(), params, 1, false);
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    if (!writer.process(&stream))
        return QByteArray();
    // The text stream buffers, so without the flush the end of the data could be absent from
    // bytes.
    stream.flush();
    return bytes;
}

void PatternItem::on_copyButton_clicked()
{
    const QByteArray bytes = clipboardBytes(_pattern.object);
    QClipboard* clipboard = QApplication::clipboard();
    // Returning here leaves the clipboard's earlier content in place.
    if (bytes.isEmpty() || !clipboard)
        return;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-adobe-aicb"), bytes);
    // The clipboard takes ownership of mime, so it must not be deleted here.
    clipboard->setMimeData(mime);
}
