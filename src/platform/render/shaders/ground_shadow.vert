// Ground shadows: each caster's triangles flattened along the sun onto the ground plane and multiplied
// into the frame. Exact on flat ground, which is where the game's shadows fall, for the price of drawing
// the casters' outlines. Each pixel is darkened once however many triangles cover it: every fragment
// writes the plane's depth worked out from its pixel alone (the same bits for every triangle), and a
// second one at that depth fails the depth test.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;  // towards the sun, above the horizon
uniform float uGround;
void main() {
    vec3 p = (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)).xyz;
    p.y = max(p.y, uGround);
    p -= uSunDirection * ((p.y - uGround) / uSunDirection.y);
    gl_Position = uViewProjection * vec4(p, 1.0);
}
