// What a file's seal says: the values of the document's m_nSealState.
#pragma once

enum SealState : int {
    SEAL_NONE = 0,     // no trailer: the last 8 bytes do not begin with the magic
    SEAL_PRESENT = 1,  // the magic is there; the CRC is not verified yet
    SEAL_BAD = 2,      // verification failed, or reading the file failed
    SEAL_GOOD = 3,     // verification passed
};
