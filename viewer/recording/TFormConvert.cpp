#include "viewer/recording/TFormConvert.h"

#include <QComboBox>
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
    fcProgressBar->setTextVisible(false);
    fcProgressBar->setValue(0);
    Label1 = platform::named(new QLabel("FPS : ", this), "Label1");
    ComboBoxFPS = platform::named(new QComboBox(this), "ComboBoxFPS");
    for (int rate = 1; rate <= 15; ++rate)
        ComboBoxFPS->addItem(QString::number(rate));
    ComboBoxFPS->setCurrentIndex(14);
    ButtonOk = platform::named(new QPushButton("Convert !", this), "ButtonOk");
    ButtonCancel = platform::named(new QPushButton("Cancel", this), "ButtonCancel");

    auto* column = new QVBoxLayout(this);
    column->addWidget(fcProgressBar);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(ComboBoxFPS);
    row->addStretch();
    row->addWidget(ButtonOk);
    row->addWidget(ButtonCancel);
    column->addLayout(row);
    setFixedWidth(296);
    resize(296, 132);

    connect(ButtonOk, &QPushButton::clicked, this, platform::guarded([this] { ButtonOkClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, platform::guarded([this] { ButtonCancelClick(); }));
    common::LoadLanguage(LangFile_, {LangItem::caption(this, 505), LangItem::text(ButtonOk, 514),
                                     LangItem::text(ButtonCancel, 361)});
    if (windowTitle().isEmpty())
        setWindowTitle("Convert to AVI");
}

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
    ButtonOk->setEnabled(false);
    ComboBoxFPS->setEnabled(false);
    fcProgressBar->setMaximum(int(std::min<uint32_t>(converter.Header().PictureCount, INT32_MAX)));
    m_converting = true;
    m_cancelled = false;
    const RecordingConverter::Outcome outcome =
        converter.Convert(ComboBoxFPS->currentText().toInt(), m_compressor, [this](uint32_t index) {
            fcProgressBar->setValue(int(std::min<uint32_t>(index, INT32_MAX)));
            QCoreApplication::processEvents();
            return !m_cancelled;
        });
    m_converting = false;
    fcProgressBar->setValue(0);
    if (outcome.Result == RecordingConverter::Status::AviFailed)
        platform::interaction().showMessage(this, outcome.Error + ": " +
                                                      QString::fromStdString(converter.Output().string()));
    else if (!outcome.Stopped.isEmpty())
        platform::interaction().showMessage(this, outcome.Stopped);
    close();
}

void TFormConvert::ButtonCancelClick()
{
    close();
}

void TFormConvert::reject()
{
    if (m_converting) {
        m_cancelled = true;
        return;
    }
    QDialog::reject();
}

}  // namespace viewer::recording
