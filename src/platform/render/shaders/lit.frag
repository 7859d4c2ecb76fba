in vec3 vWorld;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vSun;
#ifdef LIGHTS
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
#ifdef LIGHTS
// The ground cut into square cells (see light_grid.h): per cell two texels holding up to eight light
// numbers plus one, strongest first, 0 ending the list. Per light three vectors of a uniform buffer:
// position and range; colour and the cone's outer cosine; direction and its inner cosine (a point light's
// cone is open all round). A uniform buffer reads far cheaper than texels on software renderers.
uniform highp usampler2D uLightGrid;
layout(std140) uniform LightBlock {
    vec4 uLightData[MAX_LIGHTS * 3];
};
uniform vec4 uGrid;  // the corner of cell (0, 0) in world x and z, cells per metre, cells per side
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
#ifdef LIGHTS
    vec3 n = normalize(vNormal);
    ivec2 cell = ivec2(floor((vWorld.xz - uGrid.xy) * uGrid.z));
    int cells = int(uGrid.w);
    if (cell.x >= 0 && cell.y >= 0 && cell.x < cells && cell.y < cells) {
        uvec4 ids = texelFetch(uLightGrid, ivec2(cell.x * 2, cell.y), 0);
        for (int k = 0; k < 8; ++k) {
            if (k == 4) ids = texelFetch(uLightGrid, ivec2(cell.x * 2 + 1, cell.y), 0);
            uint id = ids[k & 3];
            if (id == 0u) break;
            int i = (int(id) - 1) * 3;
            vec4 p = uLightData[i];
            vec4 c = uLightData[i + 1];
            vec4 s = uLightData[i + 2];
            vec3 l = p.xyz - vWorld;
            float d = length(l);
            l /= max(d, 0.001);
            float cone = smoothstep(c.w, s.w, dot(-l, s.xyz));
            float fade = clamp(1.0 - d / p.w, 0.0, 1.0);
            // Lamps graze the road: a softened Lambert term keeps the lit patch visible far ahead.
            light += c.rgb * cone * fade * sqrt(max(dot(n, l), 0.0)) * (12.0 / (12.0 + d));
        }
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
