#pragma once
// The renderer's shaders, written in GLSL ES 3.00 in src/platform/render/shaders/ and built into the
// program (cmake/EmbedShaders.cmake), so a run never depends on finding them on disk. Each is the body
// after the version and precision lines, which the renderer puts in front for the context it has.
namespace gw::shaders {

extern const char* const kLitVert;  // the lit pass; SHADOW_TAPS, TEXTURES and LIGHTS choose its parts
extern const char* const kLitFrag;
extern const char* const kDepthVert;  // the sun's shadow map
extern const char* const kDepthFrag;
extern const char* const kGroundShadowVert;  // casters flattened onto the ground
extern const char* const kGroundShadowFrag;
extern const char* const kSkyVert;
extern const char* const kSkyFrag;
extern const char* const kFullScreenVert;  // one triangle over the screen, for the post pass
extern const char* const kFxaaFrag;

}  // namespace gw::shaders
