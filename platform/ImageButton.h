#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace platform {

// A button drawn from pictures: one face when it is up, one while the mouse
// is over it, one when it is down, with its caption drawn over the face. The
// button takes the size of its faces; transparent pixels of a face show the
// window beneath.
//
// Buttons of the same parent that share a group index above 0 form a radio
// group: a click puts the clicked one down and the others up. The program
// sets the down state with setChecked() without a click, and may leave every
// button of a group up.
class ImageButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY(ImageButton)
public:
    struct Faces {
        QPixmap up;
        QPixmap hover;
        QPixmap down;
    };
    enum class Face { Up, Hover, Down };

    explicit ImageButton(QWidget* parent = nullptr);

    void setFaces(const Faces& faces);
    void setGroupIndex(int group);
    int groupIndex() const { return m_group; }
    // The face that is painted now.
    Face currentFace() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool event(QEvent* event) override;

private:
    Faces m_faces;
    int m_group = 0;
    bool m_hover = false;
};

}  // namespace platform
