#pragma once

// Whether windows can be translucent: a compositing manager runs on X11, or the platform
// composites by itself (Wayland, offscreen). Without one, shaped windows need a mask.
bool compositorIsRunning();
