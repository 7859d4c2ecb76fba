in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;      // zero when the sun is down
uniform float uEdgeAlpha;    // as in the lit pass
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, sqrt(up));
    float s = max(dot(dir, uSunDirection), 0.0);
    // The glow is s^48, by squaring (pow costs a log and an exp per pixel).
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColor * (smoothstep(0.9990, 0.9994, s) * 2.0 + s16 * s16 * s16 * 0.35);
    fragColor = vec4(c, uEdgeAlpha > 0.5 ? dot(c, vec3(0.299, 0.587, 0.114)) : 1.0);
}
