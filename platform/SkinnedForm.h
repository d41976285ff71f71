#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace platform {

// A borderless top-level window whose face is a picture: the window takes
// the picture's size, its outline is every pixel of the picture except the
// key colour, and the user moves it by dragging its body. Controls placed on
// it are drawn over the face.
class SkinnedForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(SkinnedForm)
public:
    explicit SkinnedForm(QWidget* parent = nullptr);

    // Sets the face and the colour that is cut out of the window's outline.
    void setFace(const QImage& face, QColor key);
    const QImage& face() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_face;
    bool m_dragging = false;
    QPoint m_grab;  // where the body was taken, relative to the window
};

}  // namespace platform
