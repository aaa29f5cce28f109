// Placeholder entry; the driver replaces it.
int main() { return 0; }
