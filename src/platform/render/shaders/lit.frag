in vec3 vWorld;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vSun;
#ifdef SPOTS
in vec3 vNormal;
#endif
#ifdef TEXTURES
in vec3 vUv;
uniform mediump sampler2DArray uAlbedo;
#endif
#if SHADOW_TAPS > 0
in vec3 vShadow;
uniform mediump sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif
uniform vec3 uCameraPosition;
uniform vec3 uFog;  // start, end, on
uniform vec3 uFogColor;
uniform float uEdgeAlpha;  // 1: alpha carries the luma of the untextured colour, for anti-aliasing
#ifdef SPOTS
uniform int uSpotCount;
uniform vec3 uSpotPosition[4];
uniform vec3 uSpotDirection[4];
uniform vec3 uSpotColor[4];
uniform vec3 uSpotShape[4];  // cos outer, cos inner, range
#endif
out vec4 fragColor;

#if SHADOW_TAPS > 0
float SunShadow() {
    if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
#if SHADOW_TAPS == 1
    return texture(uShadowMap, vShadow);
#elif SHADOW_TAPS == 2
    // Each tap already compares and blends 2x2 texels; two diagonal ones give a soft 3x3 edge.
    float o = uShadowTexel * 0.5;
    return 0.5 * (texture(uShadowMap, vShadow + vec3(-o, -o, 0.0)) + texture(uShadowMap, vShadow + vec3(o, o, 0.0)));
#else
    // Each tap already compares and blends 2x2 texels; four of them give a soft 3x3 edge.
    float o = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, vShadow + vec3(-o, -o, 0.0)) + texture(uShadowMap, vShadow + vec3(o, -o, 0.0)) +
                   texture(uShadowMap, vShadow + vec3(-o, o, 0.0)) + texture(uShadowMap, vShadow + vec3(o, o, 0.0)));
#endif
}
#endif

void main() {
    vec3 toEye = uCameraPosition - vWorld;
    vec3 base = vColor.rgb;
#ifdef TEXTURES
    // Material textures are detail around mid grey, so the object's colour stays its colour.
    if (vUv.z >= 0.0) base *= texture(uAlbedo, vUv).rgb * 2.0;
#endif
    vec3 sun = vSun;
#if SHADOW_TAPS > 0
    if (sun.r + sun.g + sun.b > 0.0) sun *= SunShadow();
#endif
    vec3 light = vAmbient + sun;
#ifdef SPOTS
    vec3 n = normalize(vNormal);
    for (int i = 0; i < uSpotCount; ++i) {
        vec3 l = uSpotPosition[i] - vWorld;
        float d = length(l);
        l /= max(d, 0.001);
        float cone = smoothstep(uSpotShape[i].x, uSpotShape[i].y, dot(-l, uSpotDirection[i]));
        float fade = clamp(1.0 - d / uSpotShape[i].z, 0.0, 1.0);
        // Headlamps graze the road: a softened Lambert term keeps the lit patch visible far ahead.
        light += uSpotColor[i] * cone * fade * sqrt(max(dot(n, l), 0.0)) * (12.0 / (12.0 + d));
    }
#endif
    vec3 c = base * light;
    // Texture detail is no edge: anti-aliasing finds edges in the luma of the plain colour.
    vec3 plain = vColor.rgb * light;
    if (uFog.z > 0.5) {
        float f = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f);
        plain = mix(plain, uFogColor, f);
    }
    fragColor = vec4(c, uEdgeAlpha > 0.5 ? dot(plain, vec3(0.299, 0.587, 0.114)) : vColor.a);
}
