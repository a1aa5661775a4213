#pragma once
// The launcher's icon, painted rather than shipped: a road in plan on a blue
// tile. The window shows it, and the build writes it into the desktop's icon
// theme (write_icons), so the menu and the window show the same picture.
#include <QIcon>
#include <QImage>

namespace vialtrak::launcher {

// The icon as a square image of `size` pixels, transparent around the tile.
QImage LauncherIconImage(int size);

// The icon in the sizes a window manager asks for.
QIcon LauncherIcon();

}  // namespace vialtrak::launcher
