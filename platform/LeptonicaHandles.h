#pragma once

#include <leptonica/allheaders.h>

#include <memory>

// Owning handles for Leptonica's C objects, so that no early return or exception can leak a picture.

struct PixDeleter
{
    void operator()(Pix *pix) const
    {
        if (pix)
            pixDestroy(&pix);
    }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct BoxDeleter
{
    void operator()(Box *box) const
    {
        if (box)
            boxDestroy(&box);
    }
};
using BoxPtr = std::unique_ptr<Box, BoxDeleter>;
