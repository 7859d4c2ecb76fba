uniform vec3 uShade;       // what the sun adds to flat ground, taken away again
uniform vec3 uPlaneDepth;  // the plane's window depth at pixel (x, y): dot(uPlaneDepth, (x, y, 1))
out vec4 fragColor;
void main() {
    gl_FragDepth = clamp(dot(uPlaneDepth, vec3(gl_FragCoord.xy, 1.0)), 0.0, 1.0);
    fragColor = vec4(uShade, 1.0);
}
