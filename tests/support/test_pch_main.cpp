// The executable that builds the tests' precompiled header (tests/support/test_pch.h); it
// runs no test.
int main() { return 0; }
