uniform vec2 iResolution;
uniform sampler2D source;
varying vec2 qt_TexCoord0;

// The blur of a grey picture: its three colour channels are one, so only
// the grey and the alpha are summed.
void main()
{
    float radius=%1.0;
    vec4 s = texture2D(source, qt_TexCoord0);
    if (radius < 1.0) {
        gl_FragColor = s;
        return;
    }
    vec2 onePixel = vec2(1.0) / iResolution;
    vec2 sum = vec2(0.0);
    float divisor = 0.0;
    for (float y = -radius; y <= radius; y += 1.0) {
        for (float x = -radius; x <= radius; x += 1.0) {
            float weight = sqrt(x * x + y * y) / radius;
            if (weight <= 1.0) {
                sum += texture2D(source, qt_TexCoord0 + vec2(x, y) * onePixel).ra * weight;
                divisor += weight;
            }
        }
    }
    if (divisor > 0.0)
        gl_FragColor = vec4(vec3(sum.x / divisor), sum.y / divisor);
    else
        gl_FragColor = vec4(s.rgb, sum.y);
}
