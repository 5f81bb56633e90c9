#include <iostream>

#include "seal/sealcheck.h"

int main(int argc, char** argv)
{
    return seal::SealcheckMain(argc, argv, std::cout, std::cerr);
}
