#pragma once
// The pictures of the title and the splash: the game's name as its title logo, the press-enter
// line that pulses under it, and the studio's mark with its name.
#include "text_images/Canvas.h"

// "DUSKWEND" in large pale capitals with a dark outline and a dark glow round them, on a clear
// ground, so that the name reads over any scene the title is drawn on.
Canvas titleLogo();
// "Press Enter" across the whole picture, white with a dark outline, on a clear ground.
Canvas pressEnterLine();
// A pale ring round a pale disc in the middle of a black picture of the screen's shape, and
// the studio's name under it.
Canvas studioLogo();
