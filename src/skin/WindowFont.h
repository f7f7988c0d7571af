#pragma once

// The windows' font: Tahoma. Debian's fonts-wine ships a Tahoma-compatible family that
// fontconfig does not scan, so the program loads it itself; without it, DejaVu Sans serves.
// Needs a QGuiApplication.
//
//   const QFont font = WindowFont();        // Tahoma, 11 pixels (8 points at 96 dpi)
//   memo->setFont(WindowFont(size + 3));

#include <QFont>
#include <QString>

namespace ostrel {

inline constexpr char kTahomaFontFile[] = "/usr/share/wine/fonts/tahoma.ttf";
// The family's own bold face; without it a bold control would get a synthetic bold, or the
// bold face of another family.
inline constexpr char kTahomaBoldFontFile[] = "/usr/share/wine/fonts/tahomabd.ttf";
inline constexpr char kFallbackFontFamily[] = "DejaVu Sans";

// Loads the font file once and returns its family; when the file is missing or unreadable,
// says so once on standard error and returns the fallback family.
QString LoadWindowFontFamily(const QString& fontFile = kTahomaFontFile);

// The window font at a character cell height in pixels; its bold face is loaded too.
QFont WindowFont(int pixelHeight = 11);

// Makes the 11-pixel window font the application's, once. Called before the first of the
// program's windows, menus or dialogs lays out text: loading a font reads the whole font
// configuration, which a resident that only waits in the tray never needs. Main thread only.
void UseWindowFontForApplication();

}  // namespace ostrel
