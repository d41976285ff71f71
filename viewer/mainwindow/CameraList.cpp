#include "viewer/mainwindow/CameraList.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTextLayout>
#include <QMouseEvent>

#include "viewer/mainwindow/CameraConnection.h"

namespace viewer::mainwindow {

void TCamStat::SetFlag(int code)
{
    switch (code) {
    case 1: TriggerInput = 1; break;
    case 2: TriggerInput = 0; break;
    case 3: TriggerOutput = 1; break;
    case 4: TriggerOutput = 0; break;
    case 5: MotionDetect = 1; break;
    case 6: MotionDetect = 0; break;
    default: break;
    }
}

CameraListItem::CameraListItem(const QString& address, const QString& portText, const QString& cameraName,
                               const QString& publisherName)
{
    setText(CameraNameColumn, cameraName);
    setText(PublisherNameColumn, publisherName);
    setText(AddressColumn, address);
    setText(PortColumn, portText);
    ImageIndex = Port();
    LastCameraName = cameraName;
    LastPublisherName = publisherName;
}

void CameraListItem::SetRealName(int column, const QString& name)
{
    setText(column, name);
    (column == CameraNameColumn ? LastCameraName : LastPublisherName) = name;
}

link::CameraEndpoint CameraListItem::Endpoint() const
{
    return link::CameraEndpoint(Address(), Port());
}

int CameraListItem::Port() const
{
    bool ok = false;
    const int port = PortText().trimmed().toInt(&ok);
    return ok ? port : 0;
}

namespace {

// A header whose captions wrap onto as many lines as their columns' widths
// make them need, growing taller for them.
class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | int(Qt::TextWordWrap)));
    }

    QSize sizeHint() const override
    {
        QSize hint = QHeaderView::sizeHint();
        if (!model())
            return hint;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i) || sectionSize(i) == 0)
                continue;
            const int lines = WrappedLines(model()->headerData(i, Qt::Horizontal).toString(), font(),
                                           sectionSize(i) - 2 * margin);
            hint.setHeight(std::max(hint.height(), lines * fontMetrics().lineSpacing() + 2 * margin));
        }
        return hint;
    }

    // The width a caption needs when it wraps wherever it may: its widest
    // word (or CJK character).
    int NarrowestWidth(const QString& text) const
    {
        const Wrapped wrapped = Wrap(text, font(), 1);
        return int(std::ceil(wrapped.widest)) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    }

    static int WrappedLines(const QString& text, const QFont& font, int width)
    {
        return text.isEmpty() ? 1 : std::max(Wrap(text, font, std::max(width, 1)).lines, 1);
    }

private:
    struct Wrapped {
        int lines = 0;
        qreal widest = 0;
    };

    // `text` wrapped at word boundaries (and between CJK characters) into
    // lines `width` wide. The layout is asked again with every live picture
    // (the screen size is applied anew), so the few captions' answers are
    // kept rather than shaped again each time.
    static Wrapped Wrap(const QString& text, const QFont& font, int width)
    {
        struct Key {
            QString text;
            QString font;
            int width;
            bool operator==(const Key&) const = default;
        };
        static thread_local std::vector<std::pair<Key, Wrapped>> known;
        Key key{text, font.key(), width};
        for (const auto& [k, w] : known)
            if (k == key)
                return w;
        const Wrapped wrapped = Shape(text, font, width);
        // Captions change only with the language: a full cache is dropped.
        if (known.size() >= 64)
            known.clear();
        known.emplace_back(std::move(key), wrapped);
        return wrapped;
    }

    static Wrapped Shape(const QString& text, const QFont& font, int width)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        Wrapped wrapped;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++wrapped.lines;
            wrapped.widest = std::max(wrapped.widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return wrapped;
    }
};

}  // namespace

CameraListView::CameraListView(QWidget* parent, const char* name, int tag) : QTreeWidget(parent), Tag(tag)
{
    setObjectName(name);
    setHeader(new WrappingHeader(this));
    setColumnCount(5);
    setHeaderLabels({"No.", "Camera Name", "Publisher Name", "IP Address", "Port"});
    header()->setStretchLastSection(false);
    // The address column takes what the others leave of the visible width.
    header()->setSectionResizeMode(CameraListItem::AddressColumn, QHeaderView::Stretch);
    // New captions (the language's) or new widths may need another height.
    connect(header(), &QHeaderView::sectionResized, this, [this] { updateGeometries(); });
    connect(model(), &QAbstractItemModel::headerDataChanged, this, [this] { FitColumns(); });
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    hideColumn(CameraListItem::StateColumn);  // the state digit column has no width
    // The hidden state digit colours every cell of its row, but a changed
    // item repaints only its own cell: the rest of the row would keep the
    // old colour until something else covers it.
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.column() > CameraListItem::StateColumn)
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    for (int column = 0; column < columnCount(); ++column)
                        update(model()->index(row, column, topLeft.parent()));
            });
}

void CameraListView::SetNameColumnsWidth(int width)
{
    NameColumnsWidth_ = width;
    FitColumns();
}

void CameraListView::FitColumns()
{
    auto* wrapping = static_cast<WrappingHeader*>(header());
    auto caption = [this](int column) { return headerItem() ? headerItem()->text(column) : QString(); };
    for (int column : {CameraListItem::CameraNameColumn, CameraListItem::PublisherNameColumn})
        setColumnWidth(column, std::max(NameColumnsWidth_, wrapping->NarrowestWidth(caption(column))));
    // A cell keeps a margin of the focus frame and a pixel on each side.
    const int cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int port = fontMetrics().horizontalAdvance(QStringLiteral("65535")) + cellMargins + 4;
    setColumnWidth(CameraListItem::PortColumn,
                   std::max(port, wrapping->NarrowestWidth(caption(CameraListItem::PortColumn))));
    updateGeometries();
}

CameraListItem* CameraListView::Row(int index) const
{
    return dynamic_cast<CameraListItem*>(topLevelItem(index));
}

CameraListItem* CameraListView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<CameraListItem*>(selected.last());
}

CameraListItem* CameraListView::LastRowWithAddress(const QString& host) const
{
    CameraListItem* found = nullptr;
    for (int i = 0; i < RowCount(); ++i)
        if (CameraListItem* row = Row(i); row && SameHost(row->Address(), host))
            found = row;
    return found;
}

void CameraListView::SetNamesOf(const link::CameraEndpoint& camera, int column, const QString& name,
                                const QString& stateDigit)
{
    for (int i = 0; i < RowCount(); ++i) {
        CameraListItem* row = Row(i);
        if (!row || !(row->Endpoint() == camera))
            continue;
        row->SetRealName(column, name);
        row->setText(CameraListItem::StateColumn, stateDigit);
    }
}

void CameraListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void CameraListView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit KeyUp(event->key());
}

}  // namespace viewer::mainwindow
