uniform vec2 iResolution;
uniform sampler2D source;
varying vec2 qt_TexCoord0;

// Opaque pixels stay; the alpha of the others falls off with the distance to
// the nearest opaque pixel within the radius.
void main()
{
    float radius=%1.0;
    vec4 s = texture2D(source, qt_TexCoord0);
    if (s.a == 1.0 || radius < 1.0) {
        gl_FragColor = s;
        return;
    }
    vec2 onePixel = vec2(1.0) / iResolution;
    float minD = 1.0;
    for (float y = -radius; y <= radius; y += 1.0) {
        for (float x = -radius; x <= radius; x += 1.0) {
            if (texture2D(source, qt_TexCoord0 + vec2(x, y) * onePixel).a == 1.0)
                minD = min(minD, sqrt(x * x + y * y) / (radius + 1.0));
        }
    }
    gl_FragColor = vec4(s.rgb, 1.0 - minD * minD);
}
