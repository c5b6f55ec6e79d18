/*
 * Turns a recorded QPicture into the list of strings it draws, for tests to compare. The picture
 * is replayed through a QPainter, which takes its page size from the device's metrics and hands
 * its drawing to the engine, where text is collected and shapes and pixmaps are dropped. Each call
 * has its own device and engine, so texts of two pictures never mix.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <QTextItem>

namespace kormilus::testing {

// Plays a picture onto a device that keeps only the texts drawn, in order: what
// a page says, without printing it.
class TextRecorder : public QPaintDevice {
public:
    // Taken by value because QPicture::play is not const; the data is implicitly shared, so the
    // copy is cheap.
    static QStringList textsOf(QPicture picture) {
        TextRecorder device;
        QPainter painter(&device);
        picture.play(&painter);
        painter.end();
        return device.m_engine.texts;
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                // An A4 page at 150 dpi: 210 mm / 25.4 * 150 is about 1240 dots.
                return 1240;
            case PdmHeight:
                return 1754;
            case PdmWidthMM:
                return 210;
            case PdmHeightMM:
                return 297;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 150;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        // On false QPainter would stay inactive and no text would arrive.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    // Mutable because the const paintEngine() must return a non-const pointer.
    mutable Engine m_engine;
};

}  // namespace kormilus::testing
