#pragma once

#include <QTextLayout>
#include <QWidget>

/// A block of plain text that never changes, as on a welcome page: laid out once (again only
/// when the font changes) and drawn from that layout. A QLabel lays a long text out afresh for
/// every size question and every paint, which for a page of Chinese text costs as much as
/// building the rest of the window.
class TextBlock : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TextBlock)

public:
    /// Lines end in "\n" or "\r\n"; as in a label, a last line end adds an empty line.
    explicit TextBlock(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut() const;

    QString m_text;
    mutable QTextLayout m_layout;
    mutable QSize m_size;
};
