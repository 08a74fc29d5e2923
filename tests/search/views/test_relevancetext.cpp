// The relevance bar's label: the value with two decimals, held at 100.
#include "search/resultviews.h"

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QStringList>

using namespace search;

namespace {

// A paint device that keeps the texts drawn on it.
class TextRecorder : public QPaintDevice
{
public:
    // Entries are kept in drawing order. Qt may split one string into several text items, so a
    // label can arrive as more than one entry.
    QStringList texts;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // QPaintDevice takes its width, height and resolution from here. The 200 by 20 size matches
    // the cell rectangle that labelOf paints.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 200;
        case PdmHeight:
            return 20;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point integer, so the scale itself means a ratio of
            // 1.0, in step with the case above.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Claiming all features makes QPainter hand operations over instead of emulating them. Text
    // ends up in the owner's list and the rest is dropped.
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        // A false result would make QPainter::begin fail, and no text would reach the engine.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_owner->texts << item.text(); }
        void drawRects(const QRect *, int) override {}
        void drawRects(const QRectF *, int) override {}
        Type type() const override { return User; }

    private:
        TextRecorder *m_owner;
    };
    // Mutable because paintEngine() is const but has to return a pointer to a non-const engine.
    mutable Engine m_engine{this};
};

// Paints one cell and returns its label. The inner block ends the painter before the texts are
// read and before the device is destroyed.
QString labelOf(double relevance)
{
    QStandardItemModel m(1, 1);
    m.setData(m.index(0, 0), relevance);
    TextRecorder device;
    {
        QPainter p(&device);
        QCellDecorationPainter bar;
        bar.paint(&p, QRect(0, 0, 200, 20), m.index(0, 0));
    }
    return device.texts.join(QString());
}

} // namespace

TEST(ResultViews, RelevanceLabelHasTwoDecimalsAndStopsAt100)
{
    // 150 is held at 100, and 70.714 is rounded to 70.71.
    const struct
    {
        double relevance;
        const char *label;
    } cases[] = {{150, "100.00 %"}, {100, "100.00 %"}, {70.714, "70.71 %"}, {0, "0.00 %"}};
    for (const auto &c : cases)
        EXPECT_EQ(labelOf(c.relevance), QString::fromLatin1(c.label)) << c.relevance;
}
