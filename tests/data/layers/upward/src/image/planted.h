#pragma once
// Planted: a library below the window using Qt Widgets.
#include <QWidget>
