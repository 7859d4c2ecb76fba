#pragma once
// ImGui's OpenGL3 back end, built for ES 3.0, asks for this header. The game loads GL through libepoxy
// whichever context it has, so the back end calls the same entry points as the renderer. Desktop-only
// state (polygon mode, clip origin) is hidden from it, so it never touches what an ES context lacks.
#include <epoxy/gl.h>
#undef GL_POLYGON_MODE
#undef GL_CLIP_ORIGIN
