#pragma once
// Planted: the bottom layer reaching up into the window.
#include "window/form1.h"
