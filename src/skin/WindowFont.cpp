/*
 * Resolves font files to family names once per file and builds fonts for window text. Lookups are
 * cached under a mutex, and a file that fails to load falls back to kFallbackFontFamily with a
 * single message. WindowFont also registers the bold face on its first call.
 * UseWindowFontForApplication applies an 11-pixel window font to the whole application on its
 * first call only.
 */
#include "skin/WindowFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace ostrel {

QString LoadWindowFontFamily(const QString& fontFile) {
    static QMutex mutex;
    static QHash<QString, QString> families;
    const QMutexLocker lock(&mutex);
    // Failures are cached as their fallback too, so the warning is printed once per file and the
    // file is not loaded again.
    if (auto found = families.find(fontFile); found != families.end()) {
        return *found;
    }
    QString family;
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id >= 0) {
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        if (!loaded.isEmpty()) {
            family = loaded.first();
        }
    }
    if (family.isEmpty()) {
        std::fprintf(stderr, "ostrel: window font %s not found; using %s instead\n",
                     fontFile.toLocal8Bit().constData(), kFallbackFontFamily);
        family = kFallbackFontFamily;
    }
    families.insert(fontFile, family);
    return family;
}

QFont WindowFont(int pixelHeight) {
    static const bool boldLoaded = [] {
        // Quietly: a missing bold face only costs looks, and the regular one reports.
        return QFontDatabase::addApplicationFont(kTahomaBoldFontFile) >= 0;
    }();
    (void)boldLoaded;
    // The argument is clamped; for example, 0 becomes 1 pixel and 1000 becomes 512.
    QFont font(LoadWindowFontFamily());
    font.setPixelSize(std::clamp(pixelHeight, 1, 512));
    return font;
}

void UseWindowFontForApplication() {
    // Only the first call sets the application font; the flag is not locked, so calls are expected
    // from one thread.
    static bool used = false;
    if (used)
        return;
    used = true;
    QApplication::setFont(WindowFont(11));
}

}  // namespace ostrel
