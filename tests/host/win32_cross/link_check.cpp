// A Windows program that holds the whole Win32 layer (linked in whole) and the host's resources; it is built,
// never run.
int main()
{
    return 0;
}
