#pragma once
// The browser build's GL: WebGL 2 through emscripten's OpenGL ES 3.0 headers, whose functions are linked
// directly, so the desktop loader's header is this small stand-in with the two questions the renderer asks.
#include <GLES3/gl3.h>

// ES 3.2's name for the error a lost context reports; WebGL reports its own, so this is only a name.
#ifndef GL_CONTEXT_LOST
#define GL_CONTEXT_LOST 0x0507
#endif

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
