// The desktop links these single-header libraries' implementations from Debian's packages; the browser
// build compiles them once here (the model reader brings the image reader and writer with it).
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
