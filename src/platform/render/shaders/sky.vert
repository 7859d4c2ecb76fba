// The part of the screen above the horizon, drawn first without the depth test, under everything (below the
// horizon the cleared horizon colour is the sky). Software renderers pay for every pixel a shape covers,
// so the sky is kept off the ground and spared a depth test. The view ray is interpolated from the corners
// (exact: the far plane unprojects affinely), so each pixel only normalises it.
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec2 uCorners[6];
out vec3 vRay;
void main() {
    vec2 p = uCorners[gl_VertexID];
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPosition;
    gl_Position = vec4(p, 1.0, 1.0);
}
