// The lit pass is compiled once per quality level (and with or without lights) so software
// renderers, which run both sides of every branch a group of pixels disagrees on, only run what is on:
// SHADOW_TAPS 0, 1 or 4 filtered taps of the sun's shadow map, TEXTURES for the material layers, LIGHTS for
// the loop over the spot and point lights of the pixel's light-grid cell. The sky's and the sun's light are worked out per vertex, only the shadow per pixel.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec2 aMaterial;
layout(location = 11) in vec4 aPartColor;
layout(location = 12) in vec2 aPartMaterial;  // texture layer (-2: the instance's), 1 where aColor tints
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowBias;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec3 vWorld;
out vec4 vColor;
// The light of the face at this vertex: the sky's and the sun's (the shadow is taken per pixel).
out vec3 vAmbient;
out vec3 vSun;
#ifdef LIGHTS
out vec3 vNormal;
#endif
#ifdef TEXTURES
out vec3 vUv;
#endif
#if SHADOW_TAPS > 0
out vec3 vShadow;
#endif
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 normal = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    // Faces seen from behind (planes, mirrored objects) are lit as their front. The faces are flat or
    // gently rounded and the light is the sun's, so lighting at the corners is lighting every pixel.
    vec3 n = dot(normal, uCameraPosition - world.xyz) < 0.0 ? -normal : normal;
    vAmbient = uAmbient * (0.8 + 0.2 * n.y);
    vSun = uSunColor * max(dot(n, uSunDirection), 0.0);
#ifdef LIGHTS
    vNormal = n;
#endif
    vColor = aPartColor * (aPartMaterial.y > 0.5 ? aColor : vec4(1.0, 1.0, 1.0, aColor.a));
#ifdef TEXTURES
    // Texture coordinates from the object's own scaled shape, projected along its main axis: the
    // texture keeps its size in metres and moves with the object.
    vec3 p = aPosition * vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
    vec3 an = abs(aNormal);
    vec2 uv = an.y >= max(an.x, an.z) ? p.xz : (an.x >= an.z ? p.zy : p.xy);
    vUv = vec3(uv / max(aMaterial.y, 0.01), aPartMaterial.x < -1.5 ? aMaterial.x : aPartMaterial.x);
#endif
#if SHADOW_TAPS > 0
    vec4 s = uLightViewProjection * vec4(world.xyz + normal * uShadowBias, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
#endif
    gl_Position = uViewProjection * world;
}
