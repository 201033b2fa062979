/*
 * Converts between twips, device pixels and picture sizes, and measures the height of multi-line
 * text for a given resolution without needing a real device.
 */
#include "tableprint/drawsurface.h"

#include "core/numrules.h"

#include <QFontMetricsF>
#include <QImage>
#include <map>

int DrawSurface::pixelsX(double twips) const {
    return int(numrules::roundHalfEven(twips / twipsPerPixelX()));
}

int DrawSurface::pixelsY(double twips) const {
    return int(numrules::roundHalfEven(twips / twipsPerPixelY()));
}

double pictureWidthTwips(const QImage& picture) {
    // A picture that states no resolution is taken at 3780 dots per metre, so 96 pixels come to
    // about 1440 twips.
    const double dpm = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : 3780;
    return picture.width() * 1440.0 / (dpm * 0.0254);
}

double pictureHeightTwips(const QImage& picture) {
    const double dpm = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() : 3780;
    return picture.height() * 1440.0 / (dpm * 0.0254);
}

namespace textmetrics {

QString normalizedBreaks(const QString& text) {
    if (!text.contains(u'\r'))
        return text;
    QString t = text;
    // The pair has to be replaced first, or each one would turn into two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

double heightPixels(const QFont& font, const QString& text, int dpi) {
    // A one-pixel image of that resolution gives the font metrics of the
    // device without needing one.
    static std::map<int, QImage> devices;
    auto it = devices.find(dpi);
    if (it == devices.end()) {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dpm = int(dpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        it = devices.emplace(dpi, image).first;
    }
    const QFontMetricsF fm(font, &it->second);
    // Empty text counts as one line. Three lines give one full height plus two line spacings.
    const qsizetype lines = normalizedBreaks(text).count(u'\n') + 1;
    return fm.height() + double(lines - 1) * fm.lineSpacing();
}

} // namespace textmetrics
