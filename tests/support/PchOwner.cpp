// The program that makes the test programs' shared precompiled header; it is
// built, never run.
int main()
{
    return 0;
}
