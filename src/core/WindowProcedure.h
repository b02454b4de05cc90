#pragma once
// The one window procedure of the launcher and the game window.
#include "platform/window/Window.h"

platform::window::LResult windowProcedure(platform::window::Handle window, unsigned message,
                                          platform::window::WParam wParam,
                                          platform::window::LParam lParam);
