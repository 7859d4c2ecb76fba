// Fast approximate anti-aliasing, in the pass that copies the frame to the output (scaling it up where it
// is smaller): where the luma of the 2x2 texels a filtered read at the pixel blends changes sharply, the
// pixel is two filtered reads along the edge's direction; elsewhere the same two reads fall on the pixel
// itself. With GATHER the four lumas come in one gather, else texel by texel. A software renderer runs
// both sides of a branch for every pixel, so every pixel costs one gather and two filtered reads.
uniform sampler2D uFrame;
uniform vec2 uTexel;   // one texel of the frame
uniform vec2 uOutput;  // one pixel of the output
uniform ivec2 uLast;   // the frame's last texel
out vec4 fragColor;
// The frame's alpha holds the luma of its plain colours (see the lit pass).
float LumaAt(ivec2 p) { return texelFetch(uFrame, clamp(p, ivec2(0), uLast), 0).a; }
void main() {
    vec2 uv = gl_FragCoord.xy * uOutput;
#ifdef GATHER
    // The texels at (0,1) (1,1) (1,0) (0,0) of the 2x2 block a filtered read at uv blends.
    vec4 q = textureGather(uFrame, uv, 3);
    float nw = q.x, ne = q.y, se = q.z, sw = q.w;
#else
    ivec2 p = ivec2(floor(uv / uTexel - 0.5));
    float sw = LumaAt(p), se = LumaAt(p + ivec2(1, 0));
    float nw = LumaAt(p + ivec2(0, 1)), ne = LumaAt(p + ivec2(1, 1));
#endif
    float lo = min(min(nw, ne), min(sw, se));
    float hi = max(max(nw, ne), max(sw, se));
    // Along the edge: across the luma's gradient.
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    if (hi - lo < max(0.04, hi * 0.125)) dir = vec2(0.0);
    fragColor = vec4(0.5 * (texture(uFrame, uv - dir / 6.0).rgb + texture(uFrame, uv + dir / 6.0).rgb), 1.0);
}
