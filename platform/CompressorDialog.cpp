/*
 * Runs a modal choice of video compressor and carries the settings in and out of its controls. The
 * constructor turns the given settings into control states, and settings() turns the controls back
 * once the dialog is accepted. The combo box entries are added in the order of m_compressors, so
 * the current index selects straight from that list. compressorChanged() enables the controls the
 * selected compressor can use, and settings() relies on that enabled state when it reads the data
 * rate.
 */
#include "platform/CompressorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "platform/Interaction.h"
#include "platform/Widgets.h"

namespace platform {

namespace {
// Where the slider stands for "the compressor's default" (-1).
constexpr int DefaultQualityPercent = 90;
}  // namespace

CompressorDialog::CompressorDialog(QWidget* parent, const CompressorSettings& settings)
    : QDialog(parent), m_compressors(availableCompressors())
{
    setObjectName("CompressorDialog");
    setWindowTitle("Video Compression");
    auto* labCompressor = plainLabel(this, "labCompressor", "Compressor:");
    comboCompressor = named(new QComboBox(this), "comboCompressor");
    for (const AviCompressor& compressor : m_compressors)
        comboCompressor->addItem(compressor.description);
    labQuality = plainLabel(this, "labQuality", "");
    sliderQuality = named(new QSlider(Qt::Horizontal, this), "sliderQuality");
    sliderQuality->setRange(0, 100);
    checkKeyFrames = named(new QCheckBox("Key Frame Every", this), "checkKeyFrames");
    spinKeyFrames = named(new QSpinBox(this), "spinKeyFrames");
    spinKeyFrames->setRange(1, 9999);
    spinKeyFrames->setSuffix(" frames");
    checkDataRate = named(new QCheckBox("Data Rate", this), "checkDataRate");
    spinDataRate = named(new QSpinBox(this), "spinDataRate");
    spinDataRate->setRange(1, 1000000);
    spinDataRate->setSuffix(" KB/sec");
    btnOk = named(new QPushButton("OK", this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = named(new QPushButton("Cancel", this), "btnCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(labCompressor, 0, 0);
    grid->addWidget(comboCompressor, 0, 1);
    grid->addWidget(labQuality, 1, 0);
    grid->addWidget(sliderQuality, 1, 1);
    grid->addWidget(checkKeyFrames, 2, 0);
    grid->addWidget(spinKeyFrames, 2, 1);
    grid->addWidget(checkDataRate, 3, 0);
    grid->addWidget(spinDataRate, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // A handler that findCompressor() does not know leaves the first entry selected.
    int index = 0;
    if (const auto chosen = findCompressor(settings.handler)) {
        for (size_t i = 0; i < m_compressors.size(); ++i) {
            if (m_compressors[i].handler == chosen->handler)
                index = int(i);
        }
    }
    comboCompressor->setCurrentIndex(index);
    // Settings count quality in hundredths of a percent, the slider in whole percents: 7550 shows
    // as 75, 12000 is capped to 100, and a negative value shows as 90.
    sliderQuality->setValue(settings.quality < 0 ? DefaultQualityPercent
                                                 : std::min(settings.quality, 10000) / 100);
    checkKeyFrames->setChecked(settings.keyFrameRate > 0);
    spinKeyFrames->setValue(settings.keyFrameRate > 0 ? settings.keyFrameRate : 1);
    checkDataRate->setChecked(settings.dataRate > 0);
    // Bytes become whole KB: 307200 shows as 300, while 500 divides to 0 and is raised to 1.
    // Without a limit the box stays unchecked and 300 stands ready.
    spinDataRate->setValue(settings.dataRate > 0 ? std::max(1, settings.dataRate / 1024) : 300);

    connect(sliderQuality, &QSlider::valueChanged, this, [this](int value) {
        labQuality->setText(QString("Compression Quality: %1").arg(value));
    });
    // The slider took its value before the connection existed, so the first text is set by hand.
    labQuality->setText(QString("Compression Quality: %1").arg(sliderQuality->value()));
    connect(comboCompressor, &QComboBox::currentIndexChanged, this,
            &CompressorDialog::compressorChanged);
    connect(checkKeyFrames, &QCheckBox::toggled, spinKeyFrames, &QWidget::setEnabled);
    connect(checkDataRate, &QCheckBox::toggled, spinDataRate, &QWidget::setEnabled);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The selection and check marks were also set before their signals were connected; this call
    // gives the controls their first enabled states.
    compressorChanged();
}

void CompressorDialog::compressorChanged()
{
    const int index = comboCompressor->currentIndex();
    // An empty list gives index -1, which counts as uncompressed; testing it first keeps it away
    // from the subscript.
    const bool uncompressed =
        index < 0 || m_compressors[size_t(index)].handler == HandlerUncompressed;
    const bool quantiser = index >= 0 && m_compressors[size_t(index)].usesQuantiser;
    labQuality->setEnabled(quantiser);
    sliderQuality->setEnabled(quantiser);
    checkKeyFrames->setEnabled(!uncompressed);
    // The check mark outlives a change of compressor, so the number can be edited only when both
    // the compressor and the mark allow it.
    spinKeyFrames->setEnabled(!uncompressed && checkKeyFrames->isChecked());
    checkDataRate->setEnabled(quantiser);
    spinDataRate->setEnabled(quantiser && checkDataRate->isChecked());
}

CompressorSettings CompressorDialog::settings() const
{
    CompressorSettings result;
    const int index = comboCompressor->currentIndex();
    if (index >= 0)
        result.handler = m_compressors[size_t(index)].handler;
    // The default does not survive a round trip: -1 is shown as 90 and comes back as 9000.
    result.quality = sliderQuality->value() * 100;
    result.keyFrameRate = checkKeyFrames->isChecked() ? spinKeyFrames->value() : 0;
    // A mark left from an earlier compressor must not count once its box is disabled, so the rate
    // is then 0. Otherwise 300 KB gives 307200 bytes.
    result.dataRate =
        checkDataRate->isEnabled() && checkDataRate->isChecked() ? spinDataRate->value() * 1024 : 0;
    return result;
}

bool chooseCompressor(QWidget* parent, CompressorSettings& settings)
{
    CompressorDialog dialog(parent, settings);
    if (interaction().execModal(&dialog) != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

}  // namespace platform
