#pragma once

#include "legacy/PatternRec.h"

#include <QUuid>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// A square tile showing one pattern's preview: a click selects the pattern,
// its buttons remove it (after asking) or copy it to the clipboard as
// drawing-program clipboard data. The tile works on its own copy of the
// pattern; hosts act on its signals.
class PatternItem : public QWidget
{
    Q_OBJECT

public:
    PatternItem(const PatternRec& pattern, bool buttonsEnabled, int size, QWidget* parent = nullptr);
    ~PatternItem() override;

    void showButtons(bool show);
    void updateLabel(int height);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const PatternRec& pattern() const { return _pattern; }

    // The bytes a copy puts on the clipboard; empty when there is nothing to
    // copy or the writer fails.
    static QByteArray clipboardBytes(const TGraphicsBase& object);

public slots:
    void onSelectionChanged(QUuid uid);

signals:
    void patternSelected(QUuid uid);
    void patternRemove(QUuid uid);
    void patternUpdated(QUuid uid, TGraphicsBase object);

private slots:
    void on_closeButton_clicked();
    void on_copyButton_clicked();

private:
    void _inset_frame();

    PatternRec _pattern;
    int _size;
    bool _pressed = false;
    QFrame* _frame;
    QLabel* _label;
    QFrame* _buttons_frame;
    QPushButton* _close_button;
    QPushButton* _copy_button;
};
