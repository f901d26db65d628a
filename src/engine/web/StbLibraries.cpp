// The desktop links Debian's prebuilt stb library; the browser build compiles the two parts the
// shared renderer and the interface atlas use from the same headers.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
