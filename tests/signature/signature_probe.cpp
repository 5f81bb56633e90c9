// Writes one signature file, for tests that watch or fail its system calls from outside
// (strace): signature_probe SEALED TEXT. Exit 0 when written, 1 with the reason on standard
// error.
#include <cstdio>

#include "seal/signature/signature_file.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: signature_probe SEALED TEXT\n");
        return 2;
    }
    const seal_signature::SignatureError error = seal_signature::WriteSignatureFile(argv[1], argv[2]);
    if (!error) return 0;
    std::fprintf(stderr, "%s\n", seal_signature::Describe(error).c_str());
    return 1;
}
