attribute vec3 aPos;
attribute vec2 aTexCoord;
varying vec2 qt_TexCoord0;

void main()
{
    qt_TexCoord0 = aTexCoord;
    gl_Position = vec4(aPos, 1.0);
}
