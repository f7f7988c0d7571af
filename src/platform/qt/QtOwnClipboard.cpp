/*
 * Copies the clipboard's content into name and bytes pairs, only while this program's Qt clipboard
 * owns it. Each format Qt reports is converted in turn: plain text under two UTF-8 names, a Qt
 * image as PNG, and anything else as its raw bytes.
 */
#include "platform/qt/QtOwnClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ostrel {

std::optional<ClipboardContent> QtOwnClipboardContent() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->ownsClipboard()) {
        return std::nullopt;
    }
    ClipboardContent content;
    const QMimeData* data = clipboard->mimeData();
    // An owned clipboard without data gives empty content, which differs from nullopt, meaning not
    // ours.
    if (data == nullptr) {
        return content;
    }
    // The first entry of a name wins, so a raw text/plain;charset=utf-8 listed after text/plain is
    // not added a second time.
    auto add = [&content](const std::string& name, const QByteArray& bytes) {
        for (const ClipboardFormat& present : content.formats) {
            if (present.name == name) {
                return;
            }
        }
        content.formats.push_back({name, bytes.toStdString()});
    };
    for (const QString& format : data->formats()) {
        if (format == QLatin1String("text/plain")) {
            const QByteArray text = data->text().toUtf8();
            add("UTF8_STRING", text);
            add("text/plain;charset=utf-8", text);
        } else if (format == QLatin1String("application/x-qt-image")) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // When PNG encoding fails, no image format is added.
            if (qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG")) {
                add("image/png", png);
            }
        } else {
            const QByteArray bytes = data->data(format);
            if (!bytes.isEmpty()) {
                add(format.toStdString(), bytes);
            }
        }
    }
    return content;
}

}  // namespace ostrel
