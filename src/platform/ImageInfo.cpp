/*
 * Reads only the image file's header through QImageReader and answers the declared pixel size, or
 * an empty size if the path is empty, the reader cannot read the file or the size is invalid.
 */
#include "platform/ImageInfo.h"

#include <QImageReader>
#include <QString>

namespace platform {

ui::Size imagePixelSize(const std::string& path) {
    if (path.empty())
        return {};
    QImageReader reader(QString::fromStdString(path));
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

} // namespace platform
