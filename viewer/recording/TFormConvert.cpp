/*
 * Builds a small form with a frame-rate box and a progress bar, then runs one conversion from
 * start to end inside the Convert button's click handler. The caller sets SourcePath after
 * construction and before the button is pressed. The converter's progress callback pumps events,
 * so Cancel, Escape and the window's close arrive in reject() while ButtonOkClick is still on the
 * stack. m_converting tells reject() to ask for a stop instead of closing, and m_cancelled carries
 * that request back to the callback.
 */
#include "viewer/recording/TFormConvert.h"

#include <algorithm>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"
#include "viewer/recording/RecordingConverter.h"
#include "viewer/recording/RecordingKind.h"

namespace viewer::recording {

using common::LangItem;

TFormConvert::TFormConvert(QWidget* owner, const platform::CompressorSettings& compressor)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_compressor(compressor)
{
    setObjectName("FormConvert");
    setWindowTitle("Convert to AVI");
    fcProgressBar = platform::named(new QProgressBar(this), "fcProgressBar");
    // The share done, drawn in the bar: an empty bar then still reads as
    // one, never as a field to type in.
    fcProgressBar->setTextVisible(true);
    fcProgressBar->setFormat("%p%");
    fcProgressBar->setAlignment(Qt::AlignCenter);
    fcProgressBar->setValue(0);
    LabelProgress = platform::plainLabel(this, "LabelProgress", "Progress : ");
    LabelProgress->setBuddy(fcProgressBar);
    Label1 = platform::named(new QLabel("FPS : ", this), "Label1");
    ComboBoxFPS = platform::named(new QComboBox(this), "ComboBoxFPS");
    Label1->setBuddy(ComboBoxFPS);
    // Each item's text is the bare rate, because ButtonOkClick reads it back with toInt().
    for (int rate = 1; rate <= 15; ++rate)
        ComboBoxFPS->addItem(QString::number(rate));
    // Index 14 is the fifteenth item, so the highest rate, 15, is preselected.
    ComboBoxFPS->setCurrentIndex(14);
    ButtonOk = platform::named(new QPushButton("Convert !", this), "ButtonOk");
    ButtonCancel = platform::named(new QPushButton("Cancel", this), "ButtonCancel");

    auto* column = new QVBoxLayout(this);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(LabelProgress);
    progressRow->addWidget(fcProgressBar, 1);
    column->addLayout(progressRow);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(ComboBoxFPS);
    row->addStretch();
    row->addWidget(ButtonOk);
    row->addWidget(ButtonCancel);
    column->addLayout(row);

    connect(ButtonOk, &QPushButton::clicked, this, platform::guarded([this] { ButtonOkClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, platform::guarded([this] { ButtonCancelClick(); }));
    // Runs once the widgets exist and before anything is measured below, since a translated
    // caption can be longer than the built-in one.
    common::LoadLanguage(LangFile_, {LangItem::caption(this, 505), LangItem::text(ButtonOk, 514),
                                     LangItem::text(ButtonCancel, 361)});
    if (windowTitle().isEmpty())
        setWindowTitle("Convert to AVI");
    fcProgressBar->setAccessibleName(LabelProgress->text().trimmed());
    // A button's least width fits its caption inside the style's margins
    // (a style's own least width may fall short of a caption in another
    // script).
    for (QPushButton* button : {ButtonOk, ButtonCancel}) {
        // Both metrics count once per side: a margin of 6 and a frame of 2 add 16 pixels, so a
        // caption 60 pixels wide needs 76 unless the size hint is larger.
        const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                            2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        button->setMinimumWidth(
            std::max(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(button->text()) + margins));
    }
    // 296 pixels wide as designed, wider only where a language's captions
    // or title need it.
    setMinimumWidth(0);
    // Any minimum width set here is read back through minimumWidth() below, so the old minimum is
    // cleared before this call and the width is fixed only after it.
    platform::keepTitleShown(this);
    setFixedWidth(std::max({296, minimumWidth(), column->minimumSize().width()}));
    // The width is already fixed; only the height is chosen here, 132 or more if the layout needs
    // it.
    resize(width(), std::max(132, column->minimumSize().height()));
}

// Spontaneous show events come from the window system, as when a minimised window is restored;
// they are ignored so that a form the user has moved stays where it is.
void TFormConvert::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Placed by its inside, as the frame around it lands where the window
    // manager puts it; before the window is framed, its frame is taken to
    // be as large as the browser's.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Thickness of the window frame on each side: an inside starting at x 108 in a frame starting
    // at x 100 gives a left margin of 8.
    const auto margins = [](const QWidget* window) {
        const QRect inner = window->geometry(), outer = window->frameGeometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    QMargins frame = margins(this);
    if (frame.isNull() && owner)
        frame = margins(owner);
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = size().grownBy(frame);
    // With an area 1920 wide and an outer width of 312 the frame starts 804 pixels in. The zero
    // floor pins a form larger than the area to its top left corner, which keeps the title bar
    // reachable.
    const QPoint frameTopLeft(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                              area.top() + std::max(0, (area.height() - outer.height()) / 2));
    // setGeometry() takes the rectangle inside the frame, so the frame's left and top are added
    // back: 804 plus a margin of 8 puts the inside at 812.
    setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
}

// Open() decides whether the conversion may begin. Each refusal shows one message and closes the
// form, so only Ready gets past the checks to Convert().
void TFormConvert::ButtonOkClick()
{
    RecordingConverter converter(SourcePath);
    const RecordingConverter::Status status = converter.Open();
    if (status == RecordingConverter::Status::SameFile) {
        platform::interaction().showMessage(
            this, "The AVI file would replace the recording itself: " + QString::fromStdString(SourcePath.string()));
        close();
        return;
    }
    if (status == RecordingConverter::Status::Busy) {
        platform::interaction().showMessage(
            this, "The AVI file is being written: " + QString::fromStdString(converter.Output().string()));
        close();
        return;
    }
    if (status == RecordingConverter::Status::ImageData || status == RecordingConverter::Status::OtherFile) {
        platform::interaction().showMessage(
            this, NotAnAlarmRecording(status == RecordingConverter::Status::ImageData ? RecordingKind::ImageData
                                                                                      : RecordingKind::Other,
                                      LangFile_));
        close();
        return;
    }
    if (status != RecordingConverter::Status::Ready) {
        platform::interaction().showMessage(this, "File is recording, please choose other!");
        close();
        return;
    }
    // The callback below pumps events, so an enabled Convert button could start a second
    // conversion inside the first. Cancel stays enabled as the way to stop.
    ButtonOk->setEnabled(false);
    ComboBoxFPS->setEnabled(false);
    // The bar counts in int, so a count above its range is capped before the cast: 3000000000
    // becomes 2147483647 instead of a negative number.
    fcProgressBar->setMaximum(int(std::min<uint32_t>(converter.Header().PictureCount, INT32_MAX)));
    // Set before Convert() can pump its first event, as reject() goes by this flag.
    m_converting = true;
    m_cancelled = false;
    const RecordingConverter::Outcome outcome =
        converter.Convert(ComboBoxFPS->currentText().toInt(), m_compressor, [this](uint32_t index) {
            fcProgressBar->setValue(int(std::min<uint32_t>(index, INT32_MAX)));
            QCoreApplication::processEvents();
            return !m_cancelled;
        });
    // Has to be cleared before the close() at the end, or reject() would take that for another
    // cancel and leave the form open.
    m_converting = false;
    fcProgressBar->setValue(0);
    // One message at most: a failure of the AVI file comes first and names the output, otherwise
    // any text on why the conversion stopped is shown.
    if (outcome.Result == RecordingConverter::Status::AviFailed)
        platform::interaction().showMessage(this, outcome.Error + ": " +
                                                      QString::fromStdString(converter.Output().string()));
    else if (!outcome.Stopped.isEmpty())
        platform::interaction().showMessage(this, outcome.Stopped);
    close();
}

// close() ends up in reject(), so during a conversion this click only asks for the stop.
void TFormConvert::ButtonCancelClick()
{
    close();
}

// Returning without QDialog::reject() keeps the form visible, and QDialog then ignores the close
// event. ButtonOkClick closes the form itself once Convert() has returned.
void TFormConvert::reject()
{
    if (m_converting) {
        m_cancelled = true;
        return;
    }
    QDialog::reject();
}

}  // namespace viewer::recording
